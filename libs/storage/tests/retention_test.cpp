#include <gtest/gtest.h>

#include "repo_fixture_board.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/storage/retention.hpp"

namespace vorlaquin::storage {
namespace {

using testing::at_ms;
using testing::error_text;
using Retention = testing::MarketDb;

std::int64_t count(Connection& conn, std::string_view table) {
    return VQ_ASSERT_OK(
        query_one(conn, "SELECT count(*) FROM " + std::string(table), first_column<std::int64_t>));
}

TEST_F(Retention, CheckLogKeepsTheCutOffMillisecond) {
    ASSERT_TRUE(conn().execute_batch(
        "INSERT INTO check_log (store, country, phrase, outcome, checked_at) VALUES "
        "('apple', 'us', 'a', 'fetched', 999), ('apple', 'us', 'b', 'cached', 1000), "
        "('apple', 'us', 'c', 'failed', 1001)"));
    EXPECT_EQ(VQ_ASSERT_OK(delete_check_log_before(conn(), at_ms(1000))), 1);
    EXPECT_EQ(count(conn(), "check_log"), 2);
    EXPECT_EQ(VQ_ASSERT_OK(delete_check_log_before(conn(), at_ms(1000))), 0);
}

TEST_F(Retention, OnlySeenAlertsOlderThanTheCutOffGo) {
    const auto now = *parse_rfc3339("2024-06-01T12:30:15.250Z");
    const auto cutoff = retention_cutoff(now, 90);
    EXPECT_EQ(format_rfc3339_ms(cutoff), "2024-03-03T12:30:15.250Z");
    const auto ms = [](UtcTime t) { return std::to_string(to_unix_ms(t)); };
    const auto days_ago = [&](int days) { return ms(now - std::chrono::days{days}); };
    ASSERT_TRUE(conn().execute_batch(
        "INSERT INTO rank_alerts (project_id, keyword_id, country, phrase, day, created_at, "
        "seen_at) VALUES "
        "(1, 10, 'us', 'photo', '2020-01-01', 0, NULL), "
        "(1, 10, 'us', 'photo', '2024-02-01', 0, " +
        days_ago(91) +
        "), "
        "(1, 10, 'us', 'photo', '2024-02-02', 0, " +
        days_ago(89) +
        "), "
        "(1, 10, 'us', 'photo', '2024-02-03', 0, " +
        ms(cutoff) + ")"));
    EXPECT_EQ(VQ_ASSERT_OK(delete_seen_rank_alerts_before(conn(), cutoff)), 1);
    EXPECT_EQ(count(conn(), "rank_alerts"), 3);
    EXPECT_EQ(VQ_ASSERT_OK(delete_seen_rank_alerts_before(conn(), now)), 2);
    EXPECT_EQ(count(conn(), "rank_alerts"), 1);  // never seen: kept however old
}

TEST_F(Retention, EmptyTablesGiveZero) {
    EXPECT_EQ(VQ_ASSERT_OK(delete_check_log_before(conn(), at_ms(1) + std::chrono::days{1})), 0);
    EXPECT_EQ(VQ_ASSERT_OK(delete_seen_rank_alerts_before(conn(), at_ms(5))), 0);
    EXPECT_EQ(retention_cutoff(at_ms(86'400'000 * 2LL + 7), 1), at_ms(86'400'000 + 7));
    EXPECT_EQ(retention_cutoff(at_ms(5), 0), at_ms(5));
}

}  // namespace
}  // namespace vorlaquin::storage
