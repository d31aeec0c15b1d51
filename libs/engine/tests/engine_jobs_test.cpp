#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>

#include "engine_fixture.hpp"
#include "vorlaquin/engine/job_control.hpp"
#include "vorlaquin/engine/job_ctx.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/runner.hpp"
#include "vorlaquin/engine/runtime.hpp"
#include "vorlaquin/engine/scheduler_helpers.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::engine {
namespace {

using tasks::AddAll;
using tasks::Audit;
using tasks::Check;
using tasks::Popularity;
using tasks::RefreshListing;
using tasks::ReviewDraft;
using tasks::ReviewSync;
using tasks::SearchTerms;
using testing::kPatience;

// Bodies that block until the test lets their project go, and report who started.
class Gate {
  public:
    JobBody body() {
        return [this](Engine&, JobCtx& ctx, JobTask task) -> ApiStatus {
            const std::int64_t project = *job_task_project(task);
            std::unique_lock lock(mutex_);
            started_.push_back(*ctx.job_id());
            changed_.notify_all();
            changed_.wait_for(lock, kPatience, [&] { return released_.contains(project); });
            return {};
        };
    }
    bool wait_started(std::size_t n) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kPatience, [&] { return started_.size() >= n; });
    }
    std::vector<std::int64_t> started() {
        std::lock_guard lock(mutex_);
        return started_;
    }
    void release(std::int64_t project) {
        std::lock_guard lock(mutex_);
        released_.insert(project);
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::int64_t> started_;
    std::set<std::int64_t> released_;
};

class JobsTest : public testing::EngineFixture {
  protected:
    JobRow read(std::int64_t id) {
        return db([&](storage::Connection& conn) { return storage::read_job(conn, id); });
    }
    std::int64_t queue(JobTask task, bool manual) {
        auto row = enqueue_job_once(*engine_, std::move(task), manual);
        EXPECT_TRUE(row && *row);
        return (*row)->id;
    }
    // Reads events until a job event for `id` with `status` arrives; keeps everything read.
    bool wait_for_status(EventReceiver& rx, std::int64_t id, JobStatus status) {
        return wait_for_status(rx, id, [&](JobStatus s) { return s == status; });
    }
    template <class Pred>
    bool wait_for_status(EventReceiver& rx, std::int64_t id, Pred&& wanted) {
        // An event read earlier while waiting for another job counts too.
        for (JobStatus s : statuses_of(id)) {
            if (wanted(s)) return true;
        }
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            auto got = rx.recv_for(std::chrono::milliseconds(200));
            if (const auto* e = got.event()) {
                seen.push_back(*e);
                if (const auto* job = std::get_if<Job>(e);
                    job && job->id == id && wanted(job->status)) {
                    return true;
                }
            }
        }
        return false;
    }
    void drain(EventReceiver& rx) {
        for (auto got = rx.try_recv(); !got.empty(); got = rx.try_recv()) {
            if (const auto* e = got.event()) seen.push_back(*e);
        }
    }
    std::vector<JobStatus> statuses_of(std::int64_t id) const {
        std::vector<JobStatus> out;
        for (const auto& e : seen) {
            if (const auto* job = std::get_if<Job>(&e); job && job->id == id) {
                out.push_back(job->status);
            }
        }
        return out;
    }
    std::vector<EngineEvent> seen;
};

TEST_F(JobsTest, PumpStartsManualFirstAndOneJobPerProject) {
    save_settings({{"parallelApps", 2}});
    const auto a = add_project("Alpha", "1");
    const auto b = add_project("Beta", "2");
    Gate gate;
    engine_->set_job_body(JobTask{Check{}}.index(), gate.body());
    engine_->set_job_body(JobTask{Popularity{}}.index(), gate.body());
    auto rx = engine_->subscribe();

    const auto a_auto = queue({Popularity{a}}, false);
    const auto b_job = queue({Check{b, std::nullopt, false}}, false);
    const auto a_manual = queue({Check{a, std::nullopt, false}}, true);
    {
        Runtime runtime;
        start_job_pump(engine_, runtime);
        ASSERT_TRUE(gate.wait_started(2));
        std::vector<std::int64_t> first = gate.started();
        std::sort(first.begin(), first.end());
        EXPECT_EQ(first, (std::vector<std::int64_t>{b_job, a_manual}));
        EXPECT_EQ(read(a_auto).state, JobState::queued);

        gate.release(a);
        ASSERT_TRUE(wait_for_status(rx, a_manual, JobStatus::done));
        ASSERT_TRUE(gate.wait_started(3));
        EXPECT_EQ(gate.started()[2], a_auto);
        gate.release(b);
        ASSERT_TRUE(wait_for_status(rx, a_auto, JobStatus::done));
        ASSERT_TRUE(wait_for_status(rx, b_job, JobStatus::done));
        engine_->request_shutdown();
    }
    drain(rx);
    for (auto id : {a_auto, b_job, a_manual}) {
        EXPECT_EQ(statuses_of(id),
                  (std::vector<JobStatus>{JobStatus::queued, JobStatus::running, JobStatus::done}))
            << id;
    }
    // Every job's end is followed by "state://changed" for its project.
    std::map<std::int64_t, int> state_changes;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        if (const auto* s = std::get_if<StateChanged>(&seen[i])) {
            ASSERT_TRUE(s->project_ids);
            ++state_changes[s->project_ids->at(0)];
        }
    }
    EXPECT_EQ(state_changes[a], 2);
    EXPECT_EQ(state_changes[b], 1);
    EXPECT_EQ(engine_->running_jobs.load(), 0u);
}

class OutcomeTest : public JobsTest {
  protected:
    // Runs one queued check job with `body` to its end.
    JobRow run_check(JobBody body) {
        engine_->set_job_body(JobTask{Check{}}.index(), std::move(body));
        const auto project = add_project("Notes", "7");
        const auto id = queue({Check{project, std::nullopt, false}}, true);
        auto rx = engine_->subscribe();
        {
            Runtime runtime;
            start_job_pump(engine_, runtime);
            EXPECT_TRUE(wait_for_status(rx, id, [](JobStatus s) {
                return s == JobStatus::done || s == JobStatus::failed || s == JobStatus::stopped;
            }));
            engine_->request_shutdown();
        }
        return read(id);
    }
};

TEST_F(OutcomeTest, ThrowingBodyEndsFailedAsCrash) {
    testkit::LogCapture logs;
    auto row =
        run_check([](Engine&, JobCtx&, JobTask) -> ApiStatus { throw std::runtime_error("boom"); });
    EXPECT_EQ(row.state, JobState::failed);
    EXPECT_EQ(row.error, "the job crashed unexpectedly");
    EXPECT_EQ(logs.with_message("job crashed").size(), 1u);
    EXPECT_TRUE(row.duration_ms);
}

TEST_F(OutcomeTest, CancelledResultEndsCancelledAndShowsStopped) {
    auto row = run_check(
        [](Engine&, JobCtx&, JobTask) -> ApiStatus { return unexpected(cancelled_error()); });
    EXPECT_EQ(row.state, JobState::cancelled);
    EXPECT_FALSE(row.error);
    auto view = job_view(*engine_, row);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->status, JobStatus::stopped);
    EXPECT_FALSE(view->eta_seconds);
}

TEST_F(OutcomeTest, KindWithoutBodyEndsFailedWithItsReason) {
    auto row = run_check(engine_->job_body(JobTask{Popularity{}}.index()));
    EXPECT_EQ(row.state, JobState::failed);
    EXPECT_EQ(row.error, "this version cannot run \"popularity\" jobs yet");
}

TEST_F(OutcomeTest, StopDuringProgressReportsCancelsTheJob) {
    auto row = run_check([](Engine& engine, JobCtx& ctx, JobTask) -> ApiStatus {
        VQ_TRY(set_job_progress(ctx, 1, 4, "Checking us"));
        VQ_TRY(cancel_job(engine, std::to_string(*ctx.job_id())));
        VQ_TRY(set_job_progress(ctx, 2, 4));
        return {};
    });
    EXPECT_EQ(row.state, JobState::cancelled);
    EXPECT_EQ(row.done_units, 1u);
    EXPECT_EQ(row.message, "Checking us");
}

TEST_F(JobsTest, RunningJobsAtStartUpAreQueuedAgain) {
    const auto project = add_project("Notes", "7");
    const auto id = queue({RefreshListing{project}}, true);
    db([&](storage::Connection& conn) { return storage::start_job(conn, id, clock_->now()); });
    testkit::LogCapture logs;
    auto n = requeue_interrupted_jobs(*engine_);
    ASSERT_TRUE(n);
    EXPECT_EQ(*n, 1);
    const JobRow row = read(id);
    EXPECT_EQ(row.state, JobState::queued);
    EXPECT_FALSE(row.started_at);
    ASSERT_EQ(logs.with_message("requeued interrupted jobs").size(), 1u);
}

TEST_F(JobsTest, QueueOnceRefusesActiveTwinsOfKindAndProject) {
    const auto p7 = add_project("Seven", "7");
    const auto p8 = add_project("Eight", "8");
    auto rx = engine_->subscribe();
    auto first = enqueue_job_once(*engine_, {Check{p7, std::nullopt, false}}, true);
    ASSERT_TRUE(first && *first);
    EXPECT_FALSE(*enqueue_job_once(*engine_, {Check{p7, std::nullopt, true}}, true));
    EXPECT_TRUE(*enqueue_job_once(*engine_, {Check{p8, std::nullopt, false}}, true));
    auto opt1 = enqueue_job_once(*engine_, {tasks::OptimizerStart{p7, "en-US"}}, true);
    EXPECT_TRUE(*opt1);
    EXPECT_FALSE(*enqueue_job_once(*engine_, {tasks::OptimizerReview{p7}}, true));
    db([&](storage::Connection& conn) {
        return storage::finish_job(conn, (*first)->id, JobState::done, std::nullopt, clock_->now());
    });
    EXPECT_TRUE(*enqueue_job_once(*engine_, {Check{p7, std::nullopt, false}}, true));
    drain(rx);
    // Only new rows are announced: four inserts.
    EXPECT_EQ(seen.size(), 4u);
    auto cleared = clear_finished_jobs(*engine_);
    ASSERT_TRUE(cleared);
    EXPECT_EQ(*cleared, 1);
}

TEST_F(JobsTest, QueueOnceVariantsCompareTheirPayloadMembers) {
    const auto p = add_project("Notes", "7");
    EXPECT_TRUE(*queue_search_terms_once(*engine_, p, 7, false));
    EXPECT_FALSE(*queue_search_terms_once(*engine_, p, 7, false));
    EXPECT_TRUE(*queue_search_terms_once(*engine_, p, 30, false));
    EXPECT_TRUE(*queue_review_job_once(*engine_, {ReviewDraft{p, "r1"}}, true));
    EXPECT_TRUE(*queue_review_job_once(*engine_, {ReviewSync{p}}, false));
    EXPECT_FALSE(*queue_review_job_once(*engine_, {ReviewSync{p}}, false));
    auto rival = queue_rival_reviews_once(*engine_, " " + std::to_string(p) + " ", "  ", false);
    ASSERT_TRUE(rival);
    EXPECT_EQ(*rival, p);
    EXPECT_EQ(queue_rival_reviews_once(*engine_, "x", std::nullopt, false).error().message,
              "invalid project id \"x\"");
}

TEST_F(JobsTest, NewJobRowEstimatesAndKinds) {
    const auto p = add_project("Notes", "7");
    db([&](storage::Connection& conn) -> storage::StorageResult<int> {
        VQ_TRY(storage::replace_project_markets(conn, p, {"us", "de"}));
        VQ_TRY(storage::execute(conn,
                                "INSERT INTO keywords (id, project_id, label, source, section, "
                                "created_at, updated_at) VALUES (1, ?1, 'notes', 'manual', "
                                "'listing', 0, 0), (2, ?1, 'memo', 'manual', 'listing', 0, 0)",
                                p));
        VQ_TRY(storage::execute(conn,
                                "INSERT INTO terms (keyword_id, country, phrase, source, "
                                "created_at, updated_at) VALUES (1, 'us', 'notes', 'verbatim', 0, "
                                "0), (1, 'de', 'notizen', 'ai', 0, 0), (2, 'us', 'memo', "
                                "'verbatim', 0, 0)"));
        // "memo" in the US was checked today.
        VQ_TRY(storage::execute(conn,
                                "INSERT INTO serp_snapshots (store, country, phrase, day, "
                                "result_ids, top, checked_at) VALUES ('apple', 'us', 'memo', ?1, "
                                "'[]', '[]', 0)",
                                std::chrono::floor<std::chrono::days>(clock_->now())));
        return 0;
    });
    struct Case {
        JobTask task;
        std::string kind;
        std::uint32_t total;
    };
    const std::vector<Case> cases = {
        {{Check{p, std::nullopt, false}}, "check", 2},
        {{Check{p, std::nullopt, true}}, "check", 3},
        {{Check{p, tasks::Texts{}, true}}, "check", 1},
        {{Check{p, tasks::Texts{"US"}, true}}, "check", 1},
        {{Check{p, tasks::Texts{"us"}, true}}, "check", 2},
        {{Popularity{p, tasks::Texts{"us"}}}, "popularity", 3},
        {{Audit{p, {}}}, "audit", 2 + 2 + 2},
        {{Audit{p, AuditRunOptions{std::vector<std::string>{" US ", "us"}}}}, "audit", 2 + 1 + 2},
        {{Audit{p, AuditRunOptions{std::vector<std::string>{}}}}, "audit", 2},
        {{SearchTerms{p, 7}}, "popularity", 1},
        {{tasks::PricingPublish{p}}, "publish", 1},
        {{ReviewSync{p}}, "reviews", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(encode_job_task(c.task));
        auto row = new_job_row(*engine_, c.task, true);
        ASSERT_TRUE(row) << row.error().message;
        EXPECT_EQ(row->kind, c.kind);
        EXPECT_EQ(row->total_units, c.total);
        EXPECT_EQ(row->project_id, p);
    }
    EXPECT_FALSE(new_job_row(*engine_, {AddAll{Store::apple}}, true)->project_id);
    EXPECT_EQ(new_job_row(*engine_, {Check{999, std::nullopt, false}}, true).error().code,
              "not_found");
    EXPECT_EQ(new_job_row(*engine_, {Popularity{999}}, true)->total_units, 1u);
}

TEST_F(JobsTest, JobViewLabelStatusAndEstimate) {
    const auto p = add_project("Notes", "7");
    auto insert = [&](std::string kind, std::string payload, std::uint32_t total) {
        return db([&](storage::Connection& conn) {
            return storage::insert_job(conn, {kind, p, false, 0, payload, total}, clock_->now());
        });
    };
    // Past done runs: 2500, 3000 and 6000 ms per unit; a run without units is ignored.
    for (auto [ms, units] :
         std::vector<std::pair<int, int>>{{10000, 4}, {9000, 3}, {6000, 1}, {500, 0}}) {
        auto row = insert("check", R"({"task":"check"})", units);
        db([&](storage::Connection& conn) -> storage::StorageResult<JobRow> {
            VQ_TRY(storage::start_job(conn, row.id, UtcTime{}));
            return storage::finish_job(conn, row.id, JobState::done, std::nullopt,
                                       UtcTime{std::chrono::milliseconds(ms)});
        });
    }
    auto running = insert("check", R"({"task":"check"})", 8);
    running = db([&](storage::Connection& conn) -> storage::StorageResult<JobRow> {
        VQ_TRY(storage::start_job(conn, running.id, clock_->now()));
        return storage::update_job_progress(conn, running.id, 5, 8, std::nullopt);
    });
    auto view = job_view(*engine_, running);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->label, "Checking ranks \u00B7 Notes");
    EXPECT_EQ(view->eta_seconds, 9u);

    auto prices = insert("publish", R"({"task":"pricing_publish"})", 40);
    EXPECT_EQ(job_view(*engine_, prices)->label, "Publishing prices \u00B7 Notes");
    EXPECT_EQ(job_view(*engine_, prices)->eta_seconds, 100u);  // 40 x 2500 ms
    auto odd = db([&](storage::Connection& conn) {
        return storage::insert_job(conn, {"mystery", p, false, 0, std::nullopt, 1}, clock_->now());
    });
    EXPECT_EQ(job_view(*engine_, odd)->kind, JobKind::check);
    EXPECT_EQ(job_view(*engine_, odd)->label, "Checking ranks \u00B7 Notes");
}

TEST_F(JobsTest, EngineWithoutHostAnswersAsHeadless) {
    EXPECT_EQ(engine_->host->current_update_status().current, "0.10.0");
    EXPECT_EQ(engine_->host->check_updates()->current, "0.10.0");
    EXPECT_FALSE(engine_->host->confirm({"tool", "summary"}));
    EXPECT_EQ(engine_->host->install_update().error().code, "unsupported");
    EXPECT_EQ(engine_->host->send_feedback({}).error().message,
              "feedback is sent by the desktop app");
    EXPECT_EQ(engine_->host->send_alert_email({}).error().message,
              "alert emails are sent by the desktop app");
}

TEST_F(JobsTest, SettingsLimitTheAiPool) {
    for (auto [stored, limit] :
         std::vector<std::pair<int, std::uint32_t>>{{0, 1}, {9, 4}, {3, 3}}) {
        save_settings({{"aiConcurrency", stored}});
        EngineConfig config;
        config.db = db_;
        auto engine = new_engine(std::move(config));
        ASSERT_TRUE(engine);
        EXPECT_EQ((*engine)->ai_pool.limit(), limit);
    }
    // A stored document that does not read is set aside: the engine starts on the defaults.
    save_settings({{"parallelApps", "two"}, {"aiConcurrency", 3}});
    EngineConfig dropped;
    dropped.db = db_;
    auto started = new_engine(std::move(dropped));
    ASSERT_TRUE(started);
    EXPECT_EQ((*started)->ai_pool.limit(), 2u);
    // Stored text that is not JSON at all fails the start.
    db([](storage::Connection& conn) {
        return conn.execute_batch(
            "PRAGMA ignore_check_constraints = ON; "
            "UPDATE settings SET value = '{' WHERE key = 'app.settings'; "
            "PRAGMA ignore_check_constraints = OFF;");
    });
    EngineConfig config;
    config.db = db_;
    EXPECT_EQ(new_engine(std::move(config)).error().code, "storage_error");
}

TEST(SchedulerHelpersTest, MarketCodes) {
    auto us = parse_market_code(Store::apple, " US ");
    ASSERT_TRUE(us);
    EXPECT_EQ(us->country, "us");
    EXPECT_FALSE(us->language);
    EXPECT_EQ(parse_market_code(Store::apple, "xx").error().message,
              "\"xx\" is not an App Store market.");
    auto de = parse_market_code(Store::google, "de");
    ASSERT_TRUE(de);
    EXPECT_TRUE(de->language);
}

}  // namespace
}  // namespace vorlaquin::engine
