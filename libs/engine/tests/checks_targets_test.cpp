#include <gtest/gtest.h>

#include "fake_store_fixture.hpp"
#include "vorlaquin/engine/checks/targets.hpp"
#include "vorlaquin/engine/checks/volatility.hpp"
#include "vorlaquin/storage/connection.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::engine {
namespace {

using ChecksTargetList = std::vector<CheckTarget>;

TEST(ChecksOrderTargets, MainMarketFirstThenTheOthersInTurn) {
    const ChecksTargetList given{{"us", "a"}, {"de", "b"}, {"us", "c"}, {"fr", "d"},
                                 {"de", "e"}, {"gb", "f"}, {"de", "g"}};
    EXPECT_EQ(order_check_targets(given, "GB"), (ChecksTargetList{{"gb", "f"},
                                                                  {"us", "a"},
                                                                  {"de", "b"},
                                                                  {"fr", "d"},
                                                                  {"us", "c"},
                                                                  {"de", "e"},
                                                                  {"de", "g"}}));
    // Without a main-market target: the plain rotation; a capitalised target country is a market
    // of its own that never matches the main country.
    EXPECT_EQ(order_check_targets({{"us", "a"}, {"us", "b"}, {"DE", "c"}}, "de"),
              (ChecksTargetList{{"us", "a"}, {"DE", "c"}, {"us", "b"}}));
    EXPECT_EQ(order_check_targets({}, "us"), ChecksTargetList{});
}

TEST(ChecksRecheckBudget, ATenthOfTheTargetsAtLeastFive) {
    const std::pair<std::uint64_t, std::uint32_t> cases[] = {
        {0, 5}, {59, 5}, {60, 6}, {1000, 100}, {std::uint64_t{1} << 40, 42'949'672}};
    for (const auto& [targets, allowance] : cases) {
        EXPECT_EQ(new_recheck_budget(targets)->allowance.load(), allowance) << targets;
    }
    RecheckBudget budget(1);
    EXPECT_TRUE(budget.take());
    EXPECT_FALSE(budget.take());
    EXPECT_EQ(budget.allowance.load(), 0u);
    EXPECT_EQ(budget.used.load(), 1u);
}

class ChecksLog : public testing::FakeStoreFixture {};

TEST_F(ChecksLog, OneRowPerTargetWithJobZeroAsNullAndBadCountriesSkipped) {
    const std::int64_t project = add_tracked_project(Store::apple, {"us"}, {"foo"});
    const MonoTime started = clock->monotonic();
    clock->advance(std::chrono::milliseconds(250));
    write_check_log(*engine, 0, project, Store::apple, {"us", "foo"}, CheckLogOutcome::cached,
                    std::nullopt, started);
    write_check_log(*engine, 0, project, Store::apple, {"usa", "foo"}, CheckLogOutcome::failed,
                    std::string("boom"), started);

    struct ChecksLogRow {
        std::optional<std::int64_t> job_id;
        std::string outcome;
        std::int64_t duration_ms = 0;
    };
    const auto rows = db([&](storage::Connection& conn) {
        return storage::query_list(
            conn, "SELECT job_id, outcome, duration_ms FROM check_log ORDER BY id",
            [](const storage::Row& row) -> storage::StorageResult<ChecksLogRow> {
                ChecksLogRow out;
                VQ_TRY(row.read(0, out.job_id, out.outcome, out.duration_ms));
                return out;
            });
    });
    ASSERT_EQ(rows.size(), 1u) << "the row of country 'usa' is refused";
    EXPECT_EQ(rows[0].job_id, std::nullopt);
    EXPECT_EQ(rows[0].outcome, "cached");
    EXPECT_EQ(rows[0].duration_ms, 250);
}

TEST(ChecksVolatility, MeanTopTenChangeBetweenConsecutiveSearches) {
    const std::vector<std::string> a_to_j{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    std::vector<std::string> a_to_i_k = a_to_j;
    a_to_i_k.back() = "k";
    const std::vector<std::vector<std::string>> shifted{a_to_j, a_to_i_k, a_to_i_k};
    EXPECT_EQ(volatility_of(shifted), 9);
    const std::vector<std::vector<std::string>> two{a_to_j, a_to_i_k};
    EXPECT_EQ(volatility_of(two), std::nullopt) << "fewer than 3 searches";
    const std::vector<std::vector<std::string>> moving{{"a"}, {"b"}, {}, {}};
    EXPECT_EQ(volatility_of(moving), 67) << "1, 1 and 0 (two empty lists)";
}

TEST_F(ChecksLog, VolatilityReadsTheFifteenDaysUpToTheDay) {
    const Day to = *parse_day("2024-03-20");
    const std::vector<AppSummary> none;
    const std::vector<std::pair<std::string, std::vector<std::string>>> rows{
        {"2024-03-05", {"x"}},  // 15 days before: outside
        {"2024-03-06", {"a", "b"}},
        {"2024-03-10", {"a", "b"}},
        {"2024-03-20", {"a", "b"}},
        {"2024-03-21", {"z"}}};  // after the day: outside
    for (const auto& [day, ids] : rows) {
        db([&](storage::Connection& conn) {
            return storage::save_serp_snapshot(
                conn, {Store::apple, "us", "foo", *parse_day(day), &ids, &none, clock->now()},
                std::nullopt, false);
        });
    }
    const auto score = serp_volatility(*engine, Store::apple, "US", " foo ", to);
    ASSERT_TRUE(score) << score.error().message;
    EXPECT_EQ(*score, 0);
    EXPECT_FALSE(serp_volatility(*engine, Store::apple, "usa", "foo", to));
}

}  // namespace
}  // namespace vorlaquin::engine

namespace vorlaquin::engine {
namespace {

TEST_F(ChecksLog, RunReportLeavesOutRatiosWithoutADenominator) {
    testkit::LogCapture logs;
    const MonoTime started = clock->monotonic();
    clock->advance(std::chrono::milliseconds(1500));
    report_check_run(*engine, 7, Store::google, 4, SearchStats{4, 2, 3, 1, 0}, started);
    report_check_run(*engine, 7, Store::apple, 0, SearchStats{}, started);
    const auto events = logs.with_message("check run finished");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(*events[0].field("requests"), "6");
    EXPECT_EQ(*events[0].field("requests_per_pair"), "1.500000");
    EXPECT_EQ(*events[0].field("hit_rate"), "0.250000");
    EXPECT_EQ(*events[0].field("wall_ms"), "1500");
    EXPECT_EQ(events[1].field("requests_per_pair"), nullptr);
    EXPECT_EQ(events[1].field("hit_rate"), nullptr);
}

TEST(ChecksSearchLocks, OneLockPerSearchWhateverTheCaseAndDeadEntriesSwept) {
    SearchLocks registry;
    const auto held = search_lock(registry, search_key(Store::apple, "US", " Ärger "));
    EXPECT_EQ(search_lock(registry, search_key(Store::apple, "us", "ärger")), held);
    EXPECT_NE(search_lock(registry, search_key(Store::google, "us", "ärger")), held);
    for (int i = 0; i < 300; ++i) {
        (void)search_lock(registry, search_key(Store::apple, "us", "p" + std::to_string(i)));
    }
    EXPECT_LT(registry.size(), 256u) << "released locks are swept once the map holds 256";

    std::stop_source stop;
    ASSERT_TRUE(held->acquire(stop.get_token()));
    stop.request_stop();
    EXPECT_FALSE(held->acquire(stop.get_token())) << "a stopped waiter gives up";
    held->release();
}

}  // namespace
}  // namespace vorlaquin::engine
