// The store analytics sweep: which console-linked projects get an `analytics_sync` job, in which
// order, and that a queued job is never queued twice.
#include <gtest/gtest.h>

#include "consoles_test_support.hpp"
#include "vorlaquin/engine/consoles/accounts.hpp"
#include "vorlaquin/engine/consoles/analytics_sweep.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/storage/jobs.hpp"
#include "vorlaquin/storage/store_analytics.hpp"

namespace vorlaquin::engine::testing {
namespace {

constexpr std::string_view kSweepBucket = "gs://pubsite_prod_rev_01234567890123456789";

class AnalyticsSweepTest : public ConsolesFixture {
  protected:
    void SetUp() override {
        ConsolesFixture::SetUp();
        apple_account_ = add_account(Store::apple, "Key", std::nullopt, "asc-ref");
    }
    std::int64_t sweep_project(Store store = Store::apple,
                               storage::ProjectKind kind = storage::ProjectKind::mine) {
        static int next_app = 100;
        const std::string app = store == Store::apple ? std::to_string(++next_app)
                                                      : "com.sweep.app" + std::to_string(++next_app);
        const std::optional<std::int64_t> account =
            store == Store::apple ? std::optional(apple_account_) : std::nullopt;
        return add_app(store, app, kind, account);
    }
    void synced(std::int64_t project, const std::string& state, std::chrono::milliseconds ago) {
        db([&](storage::Connection& conn) {
            return storage::save_analytics_sync(
                conn, project, storage::AnalyticsSyncState{state, std::nullopt, {}, clock_->now() - ago});
        });
    }
    // The projects of the active analytics jobs, in queue order.
    std::vector<std::int64_t> sweep_queue() {
        std::vector<std::int64_t> out;
        for (const auto& job :
             db([](storage::Connection& conn) { return storage::list_active_jobs(conn); })) {
            if (job.kind == job_row_kind(JobTask{tasks::AnalyticsSync{}})) {
                out.push_back(job.project_id.value_or(0));
            }
        }
        return out;
    }
    std::uint32_t sweep() {
        auto queued = analytics_sweep(*engine_);
        EXPECT_TRUE(queued) << queued.error().message;
        return queued.value_or(0);
    }

    std::int64_t apple_account_ = 0;
};

TEST_F(AnalyticsSweepTest, DueProjectsAreQueuedNeverSyncedFirstThenOldestFirstAndOnlyOnce) {
    using std::chrono::hours;
    using std::chrono::milliseconds;
    using std::chrono::seconds;
    const auto failed_7h = sweep_project();
    const auto fresh_7h = sweep_project();
    const auto never_a = sweep_project();
    const auto ok_just_due = sweep_project();
    const auto ok_almost = sweep_project();
    const auto never_b = sweep_project();
    const auto ok_long_ago = sweep_project();
    const auto in_future = sweep_project();
    synced(failed_7h, "error", hours(7));
    synced(fresh_7h, "ok", hours(7));
    synced(ok_just_due, "ok", seconds(72'000));
    synced(ok_almost, "ok", milliseconds(71'999'500));
    synced(ok_long_ago, "ok", hours(30));
    synced(in_future, "ok", -hours(1));

    EXPECT_EQ(sweep(), 5u);
    EXPECT_EQ(sweep_queue(),
              (std::vector<std::int64_t>{never_a, never_b, ok_long_ago, ok_just_due, failed_7h}));
    EXPECT_EQ(sweep(), 0u);
    EXPECT_EQ(sweep_queue().size(), 5u);
}

TEST_F(AnalyticsSweepTest, OnlyOwnLinkedAppsAndPlayAppsWithABucketAreCandidates) {
    sweep_project(Store::apple, storage::ProjectKind::competitor);
    add_app(Store::apple, std::nullopt, storage::ProjectKind::brainstorm, apple_account_);
    add_app(Store::apple, "555");  // own, not linked
    const auto play_account = add_play_account("Play", "play-ref", {"com.sweep.play"});
    const auto play = add_app(Store::google, "com.sweep.play", storage::ProjectKind::mine, play_account);

    EXPECT_EQ(sweep(), 0u);

    auto connected = connect_reports_bucket(*engine_, std::to_string(play), kSweepBucket);
    ASSERT_TRUE(connected) << connected.error().message;
    EXPECT_EQ(sweep(), 1u);
    EXPECT_EQ(sweep_queue(), std::vector<std::int64_t>{play});
}

}  // namespace
}  // namespace vorlaquin::engine::testing
