#include <gtest/gtest.h>

#include <future>
#include <mutex>

#include "engine_fixture.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/engine/runtime.hpp"
#include "vorlaquin/engine/scheduler/scheduler.hpp"
#include "vorlaquin/engine/scheduler_helpers.hpp"
#include "vorlaquin/storage/jobs.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::engine {
namespace {

using namespace std::chrono_literals;
using storage::Connection;

const UtcTime kStart = from_unix_ms(1'700'000'000'000);
const MonoTime kMonoStart = MonoTime{} + 1h;

struct Pass {
    bool sweep;
    bool tick;
    friend bool operator==(const Pass&, const Pass&) = default;
};

Pass pass(SchedulerTimer& timer, UtcTime now, MonoTime mono) {
    const bool sweep = timer.take_sweep(now);
    return {sweep, timer.take_tick(now, mono)};
}

TEST(SchedulerTimer, FirstTickAtStartFirstSweepAfterThreeMinutesThenHourly) {
    SchedulerTimer timer(600s, kStart);
    EXPECT_EQ(timer.pass_delay(), 60s);
    std::vector<int> ticks;
    std::vector<int> sweeps;
    for (int minute = 0; minute <= 70; ++minute) {
        const auto p = pass(timer, kStart + std::chrono::minutes{minute},
                            kMonoStart + std::chrono::minutes{minute});
        if (p.tick) ticks.push_back(minute);
        if (p.sweep) sweeps.push_back(minute);
    }
    EXPECT_EQ(ticks, (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70}));
    EXPECT_EQ(sweeps, (std::vector<int>{3, 63}));
}

TEST(SchedulerTimer, WallClockJumpsStartATickAndASweep) {
    SchedulerTimer timer(600s, kStart);
    ASSERT_EQ(pass(timer, kStart, kMonoStart), (Pass{false, true}));
    // An hour of wall time while the monotonic clock stood still (a system sleep).
    EXPECT_EQ(pass(timer, kStart + 1h, kMonoStart + 60s), (Pass{true, true}));
    EXPECT_EQ(pass(timer, kStart + 1h + 60s, kMonoStart + 120s), (Pass{false, false}));
    // The clock set back by a day: the next sweep is far ahead and now is before the last tick.
    EXPECT_EQ(pass(timer, kStart - 24h, kMonoStart + 180s), (Pass{true, true}));
    // The monotonic clock alone also counts.
    EXPECT_EQ(pass(timer, kStart - 24h + 60s, kMonoStart + 180s + 600s), (Pass{false, true}));
}

TEST(SchedulerTimer, PassDelayIsTheIntervalUpToAMinute) {
    SchedulerTimer short_interval(30s, kStart);
    EXPECT_EQ(short_interval.pass_delay(), 30s);
    SchedulerTimer two_minutes(120s, kStart);
    EXPECT_EQ(two_minutes.pass_delay(), 60s);
    std::vector<int> ticks;
    for (int minute = 0; minute < 6; ++minute) {
        if (two_minutes.take_tick(kStart + std::chrono::minutes{minute},
                                  kMonoStart + std::chrono::minutes{minute})) {
            ticks.push_back(minute);
        }
    }
    EXPECT_EQ(ticks, (std::vector<int>{0, 2, 4}));
}

struct SchedulerTest : testing::EngineFixture {
    std::size_t active_jobs() {
        return db([](Connection& conn) { return storage::list_active_jobs(conn); }).size();
    }
    std::optional<UtcTime> digest_sent_at() {
        return db([](Connection& conn) { return read_setting_time(conn, kDigestSentAtKey); });
    }
};

TEST_F(SchedulerTest, RunsOnTheEngineClockUntilShutdown) {
    const UtcTime start = clock_->now();
    std::mutex mutex;
    std::vector<UtcTime> sweeps;
    std::vector<std::size_t> jobs_at_sweep;
    std::promise<void> second_sweep;
    SchedulerServices services;
    services.analytics_sweep = [&](Engine& engine) -> ApiStatus {
        std::lock_guard lock(mutex);
        sweeps.push_back(engine.clock().now());
        if (sweeps.size() == 2) {
            engine.request_shutdown();
            second_sweep.set_value();
        }
        return {};
    };
    {
        Runtime runtime(2);
        run_scheduler(engine_, runtime, services);
        // Shutdown comes from the sweep. The runtime's end joins a task that has started but drops
        // one still waiting for a thread, so wait until the scheduler has got that far.
        second_sweep.get_future().wait_for(std::chrono::seconds(60));
    }
    ASSERT_EQ(sweeps.size(), 2u);
    EXPECT_EQ(sweeps[0], start + 180s);
    EXPECT_EQ(sweeps[1], start + 180s + 3600s);
    EXPECT_TRUE(engine_->shutdown_token().stop_requested());
    EXPECT_EQ(
        db([](Connection& conn) { return read_setting_string(conn, "engine.retention_day"); }),
        format_day(utc_day(start)))
        << "the first tick ran at start";
    const auto sleeps = clock_->sleeps();
    ASSERT_FALSE(sleeps.empty());
    EXPECT_TRUE(std::all_of(sleeps.begin(), sleeps.end(), [](auto s) { return s == 60s; }));
}

TEST_F(SchedulerTest, FailingAutoChecksEndTheTickBeforeTheSummary) {
    db([&](Connection& conn) {
        return storage::save_setting(conn, "checks.auto_schedule", nlohmann::json(42),
                                     clock_->now());
    });
    int channel_reads = 0;
    SchedulerServices services;
    services.load_alert_channels = [&](Engine&) -> ApiResult<AlertChannels> {
        ++channel_reads;
        return AlertChannels{true, true, false};
    };
    services.rank_summary_lines = [](Engine&, const std::vector<storage::ProjectRow>&) {
        return ApiResult<std::vector<std::string>>{std::vector<std::string>{}};
    };
    services.deliver_alert_summary = [](Engine&, const AlertSummary&) { return ApiStatus{}; };
    auto ticked = scheduler_tick(*engine_, services);
    ASSERT_FALSE(ticked);
    EXPECT_EQ(ticked.error().code, codes::storage_error);
    EXPECT_EQ(channel_reads, 0);
    EXPECT_EQ(
        db([](Connection& conn) { return read_setting_string(conn, "engine.retention_day"); }),
        std::nullopt);
}

struct DailySummaryTest : SchedulerTest {
    AlertChannels channels{true, true, false};
    std::vector<AlertSummary> delivered;
    ApiStatus delivery_result;
    int channel_reads = 0;

    SchedulerServices services() {
        SchedulerServices s;
        s.load_alert_channels = [this](Engine&) -> ApiResult<AlertChannels> {
            ++channel_reads;
            return channels;
        };
        s.rank_summary_lines = [](Engine&, const std::vector<storage::ProjectRow>& projects) {
            return ApiResult<std::vector<std::string>>{
                std::vector<std::string>{std::to_string(projects.size()) + " projects"}};
        };
        s.deliver_alert_summary = [this](Engine&, const AlertSummary& summary) {
            delivered.push_back(summary);
            return delivery_result;
        };
        return s;
    }
};

TEST_F(DailySummaryTest, FirstOccasionOnlyRecordsTheTimeThenOncePerDay) {
    add_project("one", "1");
    const UtcTime start = clock_->now();
    ASSERT_TRUE(send_daily_alert_summary(*engine_, services()));
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(digest_sent_at(), start);

    clock_->advance(86399s);
    ASSERT_TRUE(send_daily_alert_summary(*engine_, services()));
    EXPECT_TRUE(delivered.empty());

    clock_->advance(1s);
    ASSERT_TRUE(send_daily_alert_summary(*engine_, services()));
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].title, "Vorlaquin daily rank summary");
    EXPECT_EQ(delivered[0].lines, (std::vector<std::string>{"1 projects"}));
    EXPECT_EQ(digest_sent_at(), start + 86400s);
}

TEST_F(DailySummaryTest, FailedDeliveryIsRecordedAndWaitsADay) {
    db([&](Connection& conn) {
        return write_setting_time(conn, kDigestSentAtKey, clock_->now() - 48h);
    });
    delivery_result = unexpected(api_error("unsupported", "no mail"));
    auto sent = send_daily_alert_summary(*engine_, services());
    ASSERT_FALSE(sent);
    EXPECT_EQ(sent.error().message, "no mail");
    EXPECT_EQ(delivered.size(), 1u);
    EXPECT_EQ(digest_sent_at(), clock_->now());
}

TEST_F(DailySummaryTest, NothingHappensWithoutADigestOrAChannel) {
    for (AlertChannels c : {AlertChannels{false, true, true}, AlertChannels{true, false, false}}) {
        channels = c;
        ASSERT_TRUE(send_daily_alert_summary(*engine_, services()));
    }
    EXPECT_EQ(channel_reads, 2);
    EXPECT_EQ(digest_sent_at(), std::nullopt);
    EXPECT_TRUE(delivered.empty());
}

TEST_F(DailySummaryTest, TickLogsASummaryFailureAndStillSucceeds) {
    db([&](Connection& conn) {
        return storage::save_setting(conn, kDigestSentAtKey, nlohmann::json(5), clock_->now());
    });
    testkit::LogCapture logs;
    ASSERT_TRUE(scheduler_tick(*engine_, services()));
    const auto failed = logs.with_message("daily alert summary failed");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].level, LogLevel::warn);
    EXPECT_EQ(failed[0].target, "engine::scheduler");
}

}  // namespace
}  // namespace vorlaquin::engine
