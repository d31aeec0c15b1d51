#include <gtest/gtest.h>

#include "repo_fixture_history.hpp"
#include "vorlaquin/storage/store_analytics.hpp"

namespace vorlaquin::storage {
namespace {

using namespace std::chrono;
using testing::at_ms;
using testing::error_text;

Day day(year_month_day d) {
    return Day{d};
}
const Day feb29 = day(year{2024} / February / 29);
const Day mar1 = day(year{2024} / March / 1);
const Day mar15 = day(year{2024} / March / 15);
const Day mar31 = day(year{2024} / March / 31);
const Day apr1 = day(year{2024} / April / 1);

StoreAnalyticsRow row(Day d, std::uint64_t impressions, std::string country = "us") {
    return {d, "search", std::move(country), impressions, 1, 0};
}

class StoreAnalytics : public testing::HistoryRepoTest {
  protected:
    std::vector<StoreAnalyticsRow> all() {
        return VQ_ASSERT_OK(list_store_analytics(conn(), 1, Day{}, day(year{2100} / 1 / 1)));
    }
    AnalyticsBackfill backfill{.state = "requested",
                               .request_id = "req-1",
                               .cutoff_day = mar15,
                               .seen = {"snap-1", "snap \"2\""},
                               .requested_at = at_ms(10),
                               .checked_at = at_ms(20)};
};

TEST_F(StoreAnalytics, AddsSumIntoStoredKeys) {
    VQ_ASSERT_OK(add_store_analytics(conn(), 1, {row(mar1, 10), row(mar1, 5, "")}));
    VQ_ASSERT_OK(
        add_store_analytics(conn(), 1, {row(mar1, 5), row(mar1, 1), row(mar15, UINT64_MAX)}));
    EXPECT_EQ(all(), (std::vector<StoreAnalyticsRow>{{mar1, "search", "", 5, 1, 0},
                                                     {mar1, "search", "us", 16, 3, 0},
                                                     row(mar15, INT64_MAX)}));
}

TEST_F(StoreAnalytics, FailedAddLeavesNoneOfItsRows) {
    auto bad = row(mar1, 1);
    bad.source = "";
    auto failed = add_store_analytics(conn(), 1, {row(feb29, 1), bad});
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().is_constraint_violation());
    EXPECT_TRUE(all().empty());
}

TEST_F(StoreAnalytics, ReplaceDropsOnlyTheRange) {
    VQ_ASSERT_OK(add_store_analytics(
        conn(), 1, {row(feb29, 1), row(mar1, 2), row(mar15, 3), row(mar31, 4), row(apr1, 5)}));
    VQ_ASSERT_OK(add_store_analytics(conn(), 2, {row(mar15, 9)}));
    VQ_ASSERT_OK(replace_store_analytics(conn(), 1, mar1, mar31, {row(mar15, 30)}));
    EXPECT_EQ(all(), (std::vector{row(feb29, 1), row(mar15, 30), row(apr1, 5)}));
    EXPECT_EQ(VQ_ASSERT_OK(list_store_analytics(conn(), 2, mar1, mar31)),
              (std::vector{row(mar15, 9)}));

    // A failing add rolls the delete back too.
    auto bad = row(mar15, 1);
    bad.source = std::string(33, 's');
    EXPECT_FALSE(replace_store_analytics(conn(), 1, feb29, apr1, {bad}));
    EXPECT_EQ(all().size(), 3u);
    EXPECT_EQ(VQ_ASSERT_OK(read_earliest_analytics_day(conn(), 1)), feb29);
    EXPECT_EQ(VQ_ASSERT_OK(read_latest_analytics_day(conn(), 1)), apr1);
}

TEST_F(StoreAnalytics, SyncAndBackfillRecords) {
    EXPECT_EQ(VQ_ASSERT_OK(read_latest_analytics_day(conn(), 1)), std::nullopt);
    EXPECT_EQ(VQ_ASSERT_OK(read_earliest_analytics_day(conn(), 1)), std::nullopt);
    EXPECT_EQ(VQ_ASSERT_OK(read_analytics_sync(conn(), 1)), std::nullopt);
    EXPECT_EQ(VQ_ASSERT_OK(read_analytics_backfill(conn(), 1)), std::nullopt);

    const AnalyticsSyncState empty{"ok", std::nullopt, {}, at_ms(5)};
    VQ_ASSERT_OK(save_analytics_sync(conn(), 1, empty));
    EXPECT_EQ(count("SELECT seen = '[]' FROM store_analytics_sync"), 1);
    const AnalyticsSyncState sync{"error", "timeout", {"2024-03"}, at_ms(7)};
    VQ_ASSERT_OK(save_analytics_sync(conn(), 1, sync));
    EXPECT_EQ(VQ_ASSERT_OK(read_analytics_sync(conn(), 1)), sync);

    VQ_ASSERT_OK(add_backfill_store_analytics(conn(), 1, {row(mar1, 4)}, backfill));
    EXPECT_EQ(VQ_ASSERT_OK(read_analytics_backfill(conn(), 1)), backfill);
    auto later = backfill;
    later.state = "done";
    later.cutoff_day.reset();
    VQ_ASSERT_OK(insert_analytics_backfill(conn(), 1, later));
    EXPECT_EQ(VQ_ASSERT_OK(read_analytics_backfill(conn(), 1)), later);

    VQ_ASSERT_OK(clear_store_analytics(conn(), 1));
    EXPECT_TRUE(all().empty());
    EXPECT_EQ(VQ_ASSERT_OK(read_analytics_sync(conn(), 1)), std::nullopt);
    EXPECT_EQ(VQ_ASSERT_OK(read_analytics_backfill(conn(), 1)), later);
}

TEST_F(StoreAnalytics, ClearIsAllOrNothing) {
    VQ_ASSERT_OK(add_store_analytics(conn(), 1, {row(mar1, 4)}));
    VQ_ASSERT_OK(save_analytics_sync(conn(), 1, {"ok", std::nullopt, {"r1"}, at_ms(5)}));
    ASSERT_TRUE(
        conn().execute_batch("CREATE TRIGGER keep_sync BEFORE DELETE ON store_analytics_sync "
                             "BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    EXPECT_EQ(error_text(clear_store_analytics(conn(), 1)), "database error: locked");
    EXPECT_EQ(all(), (std::vector{row(mar1, 4)}));
    EXPECT_TRUE(VQ_ASSERT_OK(read_analytics_sync(conn(), 1)));
}

TEST_F(StoreAnalytics, MalformedStoredValuesFailTheRead) {
    ASSERT_TRUE(conn().execute_batch(
        "INSERT INTO store_analytics_sync VALUES (1, 'ok', NULL, '{\"a\":1}', 0);"
        "INSERT INTO store_analytics VALUES (1, '2024-13-01', 'search', 'us', 1, 1, 1)"));
    EXPECT_NE(error_text(read_analytics_sync(conn(), 1)).find("conversion error"),
              std::string::npos);
    EXPECT_NE(error_text(read_latest_analytics_day(conn(), 1)).find("conversion error"),
              std::string::npos);
    EXPECT_FALSE(list_store_analytics(conn(), 1, feb29, day(year{2025} / 1 / 1)));
}

}  // namespace
}  // namespace vorlaquin::storage
