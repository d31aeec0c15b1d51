#include <gtest/gtest.h>

#include <future>

#include "jobs_test_support.hpp"
#include "vorlaquin/engine/ai_pause.hpp"
#include "vorlaquin/engine/job_control.hpp"
#include "vorlaquin/engine/job_ctx.hpp"
#include "vorlaquin/engine/runner.hpp"
#include "vorlaquin/engine/runtime.hpp"
#include "vorlaquin/netkit/net_error.hpp"

namespace vorlaquin::engine {
namespace {

using tasks::AddAll;
using testing::kPatience;

class JobControlTest : public testing::EngineFixture {
  protected:
    std::int64_t queue(JobTask task) {
        auto row = enqueue_job(*engine_, std::move(task));
        EXPECT_TRUE(row);
        return row ? row->id : 0;
    }
    JobRow read(std::int64_t id) { return testing::read_job_row(*engine_, id); }
};

TEST_F(JobControlTest, StoppingAQueuedJobCancelsItAtOnce) {
    const auto id = queue({AddAll{Store::apple}});
    clock_->advance(std::chrono::seconds(5));
    auto rx = engine_->subscribe();
    ASSERT_TRUE(cancel_job(*engine_, std::to_string(id)));

    const JobRow row = read(id);
    EXPECT_EQ(row.state, JobState::cancelled);
    EXPECT_EQ(row.finished_at, clock_->now());
    EXPECT_FALSE(row.started_at);
    EXPECT_FALSE(row.duration_ms);
    const auto events = testing::job_events(rx, id);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].status, JobStatus::stopped);
}

TEST_F(JobControlTest, StoppingARunningJobEndsItsBodyAtTheNextCheckpoint) {
    std::promise<void> started;
    engine_->set_job_body(JobTask{AddAll{}}.index(),
                          [&](Engine&, JobContext& ctx, JobTask) -> ApiStatus {
                              VQ_TRY(set_job_progress(ctx, 0, 3, "Reading the store"));
                              started.set_value();
                              // Work until stopped; the next report is the checkpoint.
                              std::mutex m;
                              std::condition_variable_any cv;
                              std::unique_lock lock(m);
                              cv.wait_for(lock, ctx.token(), kPatience, [] { return false; });
                              return set_job_progress(ctx, 1, 3);
                          });
    const auto id = queue({AddAll{Store::apple}});
    auto rx = engine_->subscribe();
    {
        Runtime runtime;
        start_job_pump(engine_, runtime);
        ASSERT_EQ(started.get_future().wait_for(kPatience), std::future_status::ready);
        ASSERT_TRUE(cancel_job(*engine_, std::to_string(id)));
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (read(id).state == JobState::running && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        engine_->request_shutdown();
    }
    const JobRow row = read(id);
    EXPECT_EQ(row.state, JobState::cancelled);
    EXPECT_FALSE(row.error);
    EXPECT_EQ(row.done_units, 0u);
    EXPECT_EQ(row.message, "Reading the store");
    EXPECT_EQ(engine_->job_tokens.with([](auto& t) { return t.size(); }), 0u);
}

TEST(JobStopTest, StoppingAJobThatPausesEndsItCancelled) {
    struct Case {
        std::string name;
        std::function<ApiStatus(JobContext&)> pause;
    };
    const std::vector<Case> cases = {
        {"store throttling",
         [](JobContext& ctx) {
             return pause_for_store_throttling(ctx, netkit::NetError::blocked(429, {}));
         }},
        {"AI limit",
         [](JobContext& ctx) -> ApiStatus {
             const AiError limit{"", false, AiErrorKind::out_of_usage, AiProviderId::codex};
             auto retry = pause_for_ai_limit(AiPauseHook(ctx), limit);
             // As the AI task layer turns a cancelled call into the job's error.
             if (!retry && retry.error().kind == AiErrorKind::cancelled) {
                 return unexpected(cancelled_error());
             }
             return {};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto clock = std::make_shared<testing::HeldClock>();
        auto engine = testing::make_engine(
            testing::memory_db(), {clock, 1.0, 0, std::make_shared<testing::FakeAiProviders>()});
        engine->set_job_body(JobTask{AddAll{}}.index(),
                             [&](Engine&, JobContext& ctx, JobTask) { return c.pause(ctx); });
        auto row = enqueue_job(*engine, {AddAll{Store::apple}});
        ASSERT_TRUE(row);
        {
            Runtime runtime;
            start_job_pump(engine, runtime);
            ASSERT_TRUE(clock->wait_sleeps(1));
            ASSERT_TRUE(cancel_job(*engine, std::to_string(row->id)));
            const auto deadline = std::chrono::steady_clock::now() + kPatience;
            while (testing::read_job_row(*engine, row->id).state == JobState::running &&
                   std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            engine->request_shutdown();
        }
        EXPECT_EQ(testing::read_job_row(*engine, row->id).state, JobState::cancelled);
        EXPECT_EQ(engine->store_pauses.with([](auto& p) { return p.size(); }), 0u);
        EXPECT_EQ(engine->ai_pauses.with([](auto& p) { return p.size(); }), 0u);
    }
}

TEST_F(JobControlTest, StoppingAFinishedJobChangesNothing) {
    for (JobState end : {JobState::done, JobState::failed, JobState::cancelled}) {
        SCOPED_TRACE(storage::enum_text(end));
        const auto id = queue({AddAll{Store::apple}});
        db([&](storage::Connection& conn) -> storage::StorageResult<JobRow> {
            VQ_TRY(storage::start_job(conn, id, clock_->now()));
            return storage::finish_job(conn, id, end, std::nullopt, clock_->now());
        });
        const JobRow before = read(id);
        auto rx = engine_->subscribe();
        ASSERT_TRUE(cancel_job(*engine_, std::to_string(id)));
        EXPECT_EQ(read(id), before);
        EXPECT_TRUE(testing::job_events(rx, id).empty());
    }
}

TEST_F(JobControlTest, JobIdsAreReadAsPositiveIntegers) {
    const std::vector<std::string> refused = {
        "abc", "0", "-3", "", "12x", "+-1", "9223372036854775808"};
    for (const std::string& text : refused) {
        SCOPED_TRACE(text);
        for (const auto& result :
             {cancel_job(*engine_, text), resume_ai_pause(*engine_, text, std::nullopt)}) {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().code, "invalid_input");
            EXPECT_EQ(result.error().message, "invalid job id \"" + text + "\"");
        }
    }
    auto missing = cancel_job(*engine_, "9223372036854775807");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, "not_found");
    EXPECT_EQ(missing.error().message, "job 9223372036854775807 not found");
    EXPECT_EQ(resume_ai_pause(*engine_, "999", std::nullopt).error().message,
              "this job is not waiting for the AI");

    const auto id = queue({AddAll{Store::apple}});
    ASSERT_TRUE(cancel_job(*engine_, " +" + std::to_string(id) + " "));
    EXPECT_EQ(read(id).state, JobState::cancelled);
}

TEST_F(JobControlTest, CancellingATokenReachesTheRunningJobOnly) {
    EXPECT_TRUE(cancel_job_token(*engine_, 41));
    std::stop_source token;
    set_job_token(*engine_, 42, token);
    ASSERT_TRUE(cancel_job_token(*engine_, 42));
    EXPECT_TRUE(token.stop_requested());
}

TEST_F(JobControlTest, ResumeEndsAnUndecidedAiPauseOnce) {
    const auto id = testing::start_running_job(*engine_);
    std::stop_source notifier;
    engine_->ai_pauses.with([&](auto& pauses) {
        AiPauseEntry entry;
        entry.resumes_at = clock_->now() + std::chrono::minutes(30);
        entry.notifier = notifier;
        entry.waiters = 1;
        return pauses.insert_or_assign(id, entry).second;
    });
    const std::string text = std::to_string(id);
    struct Step {
        std::optional<AiProviderId> provider;
        std::string error;  // empty: success
    };
    const std::vector<Step> steps = {
        {AiProviderId::gemini, ""},
        {std::nullopt, "this job is already trying the AI again"},
        {AiProviderId::codex, "this job is already trying the AI again"},
    };
    for (const Step& step : steps) {
        auto result = resume_ai_pause(*engine_, text, step.provider);
        if (step.error.empty()) {
            ASSERT_TRUE(result) << result.error().message;
        } else {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().code, "invalid_input");
            EXPECT_EQ(result.error().message, step.error);
        }
    }
    EXPECT_TRUE(notifier.stop_requested());
    const auto [decided, choice] = engine_->ai_pauses.with([&](auto& pauses) {
        return std::pair{pauses.at(id).decided, pauses.at(id).choice};
    });
    EXPECT_TRUE(decided);
    EXPECT_EQ(choice, AiProviderId::gemini);
    // A decided pause is no longer shown.
    EXPECT_FALSE(job_view(*engine_, read(id))->ai_pause);

    const auto other = testing::start_running_job(*engine_, "2");
    auto result = resume_ai_pause(*engine_, std::to_string(other), std::nullopt);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "this job is not waiting for the AI");
}

}  // namespace
}  // namespace vorlaquin::engine
