#include <gtest/gtest.h>

#include "repo_fixture_history.hpp"
#include "vorlaquin/storage/rank_alerts.hpp"

namespace vorlaquin::storage {
namespace {

using namespace std::chrono;
using testing::at_ms;
using testing::error_text;

Day day(int d) {
    return Day{year{2024} / June / d};
}

class RankAlerts : public testing::HistoryRepoTest {
  protected:
    std::optional<RankAlertRow> raise(std::int64_t keyword, std::string country, int d,
                                      std::optional<std::uint32_t> from, std::uint32_t to) {
        return VQ_ASSERT_OK(insert_rank_alert(conn(), 1, keyword, country, "photo", day(d), from,
                                              to, at_ms(d * 1000)));
    }
};

TEST_F(RankAlerts, OneAlertPerKeywordMarketAndDay) {
    const auto first = raise(10, "us", 1, std::nullopt, 8);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, (RankAlertRow{.id = first->id,
                                    .project_id = 1,
                                    .keyword_id = 10,
                                    .country = "us",
                                    .phrase = "photo",
                                    .day = day(1),
                                    .from_rank = std::nullopt,
                                    .to_rank = 8,
                                    .created_at = at_ms(1000),
                                    .seen_at = std::nullopt}));
    EXPECT_EQ(raise(10, "us", 1, 8, 2), std::nullopt);
    EXPECT_EQ(VQ_ASSERT_OK(read_rank_alert(conn(), first->id)), *first);
    // Another market, keyword or day is a new alert.
    EXPECT_TRUE(raise(10, "gb", 1, 3, 9));
    EXPECT_TRUE(raise(11, "us", 1, 3, 9));
    EXPECT_TRUE(raise(10, "us", 2, 3, 9));
    EXPECT_EQ(count("SELECT COUNT(*) FROM rank_alerts"), 4);
}

TEST_F(RankAlerts, ListIsNewestDayThenNewestIdWithinLimit) {
    const auto a = raise(10, "us", 3, 1, 5)->id;
    const auto b = raise(10, "us", 5, 1, 5)->id;
    const auto c = raise(11, "us", 3, 1, 5)->id;
    std::vector<std::int64_t> ids;
    for (const auto& r : VQ_ASSERT_OK(list_project_rank_alerts(conn(), 1, 2))) ids.push_back(r.id);
    EXPECT_EQ(ids, (std::vector<std::int64_t>{b, c}));
    EXPECT_EQ(VQ_ASSERT_OK(list_project_rank_alerts(conn(), 1, 10)).back().id, a);
    EXPECT_TRUE(VQ_ASSERT_OK(list_project_rank_alerts(conn(), 2, 10)).empty());
}

TEST_F(RankAlerts, ReadingKeepsTheFirstTime) {
    const auto id = raise(10, "us", 1, 4, 1)->id;
    EXPECT_EQ(VQ_ASSERT_OK(mark_rank_alert_seen(conn(), id, at_ms(50))), 1);
    EXPECT_EQ(VQ_ASSERT_OK(mark_rank_alert_seen(conn(), id, at_ms(90))), 0);
    EXPECT_EQ(VQ_ASSERT_OK(read_rank_alert(conn(), id)).seen_at, at_ms(50));
    EXPECT_EQ(error_text(read_rank_alert(conn(), 999)), "database error: Query returned no rows");
    auto orphan = insert_rank_alert(conn(), 1, 999, "us", "x", day(1), 1, 2, at_ms(1));
    ASSERT_FALSE(orphan);
    EXPECT_TRUE(orphan.error().is_constraint_violation());
}

}  // namespace
}  // namespace vorlaquin::storage
