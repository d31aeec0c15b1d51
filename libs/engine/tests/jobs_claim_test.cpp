#include <gtest/gtest.h>

#include "jobs_test_support.hpp"
#include "vorlaquin/engine/job_control.hpp"
#include "vorlaquin/engine/runner.hpp"

namespace vorlaquin::engine {
namespace {

using tasks::AddAll;
using tasks::Check;
using tasks::ReviewSync;
using testing::make_engine;
using testing::memory_db;

class ClaimTest : public testing::EngineFixture {
  protected:
    std::int64_t queue(Engine& engine, JobTask task, bool manual) {
        auto row = enqueue_job_once(engine, std::move(task), manual);
        EXPECT_TRUE(row && *row);
        return row && *row ? (*row)->id : 0;
    }
    std::int64_t project(Engine& engine, const std::string& app_id) {
        auto id = with_db(engine, [&](storage::Connection& conn) {
            auto row = storage::new_project_row(Store::apple, storage::ProjectKind::mine,
                                                "App " + app_id, "us");
            row.store_app_id = app_id;
            return storage::insert_project(conn, row, engine.clock().now());
        });
        EXPECT_TRUE(id);
        return id ? id->id : 0;
    }
    // Claims as the pump does (counting each claimed job) until nothing more may start.
    std::vector<ClaimedJob> claim_all(Engine& engine) {
        std::vector<ClaimedJob> claimed;
        for (;;) {
            auto next = claim_next_job(engine);
            EXPECT_TRUE(next) << (next ? "" : next.error().message);
            if (!next || !*next) return claimed;
            engine.running_jobs.fetch_add(1);
            claimed.push_back(std::move(**next));
        }
    }
    static std::vector<std::int64_t> ids(const std::vector<ClaimedJob>& jobs) {
        std::vector<std::int64_t> out;
        for (const auto& job : jobs) out.push_back(job.row.id);
        return out;
    }
};

TEST_F(ClaimTest, ParallelAppsBoundsTheRunningJobs) {
    struct Case {
        nlohmann::json parallel_apps;
        std::size_t running;
    };
    // An unreadable setting counts as 2.
    const std::vector<Case> cases = {{0, 1}, {1, 1}, {3, 3}, {4, 4}, {9, 4}, {"two", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parallel_apps.dump());
        auto engine = make_engine(memory_db(), {});
        for (int i = 1; i <= 6; ++i) {
            queue(*engine, {Check{project(*engine, std::to_string(i)), std::nullopt, false}}, true);
        }
        ASSERT_TRUE(with_db(*engine, [&](storage::Connection& conn) {
            return storage::save_setting(conn, "app.settings", {{"parallelApps", c.parallel_apps}},
                                         engine->clock().now());
        }));
        const auto claimed = claim_all(*engine);
        EXPECT_EQ(claimed.size(), c.running);
        for (const auto& job : claimed) EXPECT_EQ(job.row.state, JobState::running);
        EXPECT_EQ(engine->job_tokens.with([](auto& t) { return t.size(); }), c.running);
    }
}

TEST_F(ClaimTest, OneProjectBoundJobPerProjectWhileReviewsRunBeside) {
    save_settings({{"parallelApps", 4}});
    const auto a = add_project("Alpha", "1");
    const auto b = add_project("Beta", "2");
    const auto a_check = queue(*engine_, {Check{a, std::nullopt, false}}, true);
    const auto a_optimizer = queue(*engine_, {tasks::OptimizerStart{a, "en-US"}}, true);
    const auto a_reviews = queue(*engine_, {ReviewSync{a}}, false);
    const auto b_check = queue(*engine_, {Check{b, std::nullopt, false}}, false);
    const auto no_project = queue(*engine_, {AddAll{Store::apple}}, false);

    // The optimizer job waits for its project's check; the jobs behind it start.
    auto first = claim_all(*engine_);
    EXPECT_EQ(ids(first), (std::vector<std::int64_t>{a_check, a_reviews, b_check, no_project}));
    EXPECT_EQ(engine_->busy_projects.with([](auto& busy) { return busy; }),
              (std::set<std::int64_t>{a, b}));

    // The end of the check (through the runner's own release) frees the project.
    for (std::size_t i = 0; i < first.size(); ++i) {
        if (first[i].row.id == a_check) run_job(engine_, std::move(first[i]));
    }
    auto second = claim_all(*engine_);
    EXPECT_EQ(ids(second), (std::vector<std::int64_t>{a_optimizer}));
    EXPECT_TRUE(claim_all(*engine_).empty());
}

TEST_F(ClaimTest, JobStoppedBetweenListingAndClaimStartsNowhere) {
    auto clock = std::make_shared<testing::SteppingClock>();
    auto engine = make_engine(db_, {clock});
    const auto id = queue(*engine, {AddAll{Store::apple}}, true);
    auto rx = engine->subscribe();
    // The claim reads the time after it has listed the rows and registered the token, right
    // before it marks the row running: the stop lands there.
    ApiStatus stopped;
    clock->at_next_reading([&] { stopped = cancel_job(*engine, std::to_string(id)); });

    auto claimed = claim_next_job(*engine);
    ASSERT_TRUE(claimed) << claimed.error().message;
    EXPECT_FALSE(*claimed);
    ASSERT_TRUE(stopped) << stopped.error().message;
    EXPECT_EQ(testing::read_job_row(*engine, id).state, JobState::cancelled);
    EXPECT_EQ(engine->job_tokens.with([](auto& t) { return t.size(); }), 0u);
    const auto events = testing::job_events(rx, id);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].status, JobStatus::stopped);
    EXPECT_FALSE(events[0].started_at);
    EXPECT_TRUE(claim_all(*engine).empty());
}

TEST_F(ClaimTest, QueueOrderDecidesAmongStartableJobs) {
    save_settings({{"parallelApps", 1}});
    const auto automatic =
        queue(*engine_, {Check{add_project("A", "1"), std::nullopt, false}}, false);
    const auto manual = queue(*engine_, {Check{add_project("B", "2"), std::nullopt, false}}, true);
    auto claimed = claim_all(*engine_);
    EXPECT_EQ(ids(claimed), (std::vector<std::int64_t>{manual}));
    auto rows = load_active_job_rows(*engine_);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[0].id, manual);
    EXPECT_EQ((*rows)[1].id, automatic);
    auto views = load_active_job_views(*engine_);
    ASSERT_TRUE(views);
    ASSERT_EQ(views->size(), 2u);
    EXPECT_EQ((*views)[0].status, JobStatus::running);
    EXPECT_EQ((*views)[1].status, JobStatus::queued);
}

TEST_F(ClaimTest, NothingIsClaimedOnceShutdownBegins) {
    queue(*engine_, {AddAll{Store::apple}}, true);
    engine_->request_shutdown();
    auto claimed = claim_next_job(*engine_);
    ASSERT_TRUE(claimed);
    EXPECT_FALSE(*claimed);
}

}  // namespace
}  // namespace vorlaquin::engine
