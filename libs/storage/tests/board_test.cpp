#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "repos/board_statements.hpp"
#include "storage_fixture.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/storage/board.hpp"
#include "vorlaquin/storage/popularity.hpp"
#include "vorlaquin/testkit/temp_dir.hpp"

namespace vorlaquin::storage {
namespace {

using testing::at_ms;
using testing::error_text;

Day day(int n) {
    return *parse_day("2024-03-" + std::string(n < 10 ? "0" : "") + std::to_string(n));
}

// Project 1 (app "me", markets us then de), project 2 (a brainstorm on us). Keyword k tracks phrase
// "k<k>" in us for every keyword; keyword 1 also in de and in fr, which is not a market.
// Snapshots of "k1" in us on days 1, 5 and 9 with "me" at ranks 3, 1 and absent.
constexpr std::string_view board_rows = R"sql(
INSERT INTO projects (id, store, store_app_id, kind, name, main_country, created_at, updated_at)
VALUES (1, 'apple', 'me', 'mine', 'A', 'us', 0, 0);
INSERT INTO projects (id, store, kind, name, main_country, created_at, updated_at)
VALUES (2, 'apple', 'brainstorm', 'B', 'us', 0, 0);
INSERT INTO project_markets VALUES (1, 'de', 1), (1, 'us', 0), (2, 'us', 0);
WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 9)
INSERT INTO keywords (id, project_id, label, source, section, created_at, updated_at)
SELECT k, 1, 'k' || k, 'manual', 'idea', 0, 0 FROM n;
INSERT INTO keywords (id, project_id, label, source, section, created_at, updated_at)
VALUES (20, 2, 'k1', 'manual', 'idea', 0, 0);
INSERT INTO terms (keyword_id, country, phrase, source, created_at, updated_at)
SELECT id, 'us', label, 'verbatim', 0, 0 FROM keywords;
INSERT INTO terms (keyword_id, country, phrase, source, created_at, updated_at)
VALUES (1, 'de', 'K1', 'ai', 0, 0), (1, 'fr', 'k1', 'ai', 0, 0);
INSERT INTO serp_snapshots (store, country, phrase, day, result_ids, top, volume, difficulty,
                            checked_at) VALUES
('apple', 'us', 'k1', '2024-03-01', '["a","b","me"]', '[]', 10, 20, 1),
('apple', 'us', 'k1', '2024-03-05', '["me","b"]', '[]', 11, 21, 5),
('apple', 'us', 'k1', '2024-03-09', '["a"]', '[]', NULL, NULL, 9),
('apple', 'de', 'k1', '2024-03-02', '["me"]', '[]', 1, 2, 2),
('apple', 'fr', 'k1', '2024-03-02', '["me"]', '[]', 1, 2, 2),
('apple', 'us', 'k2', '2024-03-04', '[]', '[]', 5, 5, 4),
('apple', 'us', 'k7', '2024-03-06', '["x","me"]', '[]', 7, 7, 6);
)sql";

class Board : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(conn().execute_batch(board_rows)); }
    std::vector<TermMetrics> metrics(BoardWindow window, std::int64_t project = 1) {
        return VQ_ASSERT_OK(list_term_metrics(conn(), project, window, 1, 0));
    }
    const TermMetrics& us_k1(const std::vector<TermMetrics>& rows) {
        for (const auto& r : rows) {
            if (r.keyword_id == 1 && r.country == "us") return r;
        }
        throw std::runtime_error("no us row of keyword 1");
    }
    Connection& conn() { return db.conn(); }
    testing::MemoryDb db;
};

TEST_F(Board, ComparisonDayFollowsCompareDays) {
    const struct {
        std::uint32_t compare_days;
        int previous;
    } cases[] = {{7, 1}, {3, 5}, {30, 5}, {0, 9}};
    for (const auto& c : cases) {
        const auto rows =
            metrics({.as_of = day(10), .history_days = 1, .compare_days = c.compare_days});
        const auto& k1 = us_k1(rows);
        ASSERT_TRUE(k1.latest && k1.previous) << c.compare_days;
        EXPECT_EQ(k1.latest->day, day(9));
        EXPECT_EQ(k1.previous->day, day(c.previous)) << c.compare_days;
    }
}

TEST_F(Board, PointsCarryRankAndMetrics) {
    const auto rows = metrics({.as_of = day(6), .history_days = 1, .compare_days = 7});
    const auto& k1 = us_k1(rows);
    EXPECT_EQ(k1.latest, (SerpPoint{day(5), 1u, 11, 21, at_ms(5)}));
    EXPECT_EQ(k1.previous, (SerpPoint{day(1), 3u, 10, 20, at_ms(1)}));
    EXPECT_EQ(k1.source, TermSource::verbatim);

    // Row order: keyword id, then market position (us before de); fr is not a market.
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[0].country, "us");
    EXPECT_EQ(rows[1].country, "de");
    EXPECT_EQ(rows[1].phrase, "K1");
    EXPECT_EQ(rows[1].latest->rank, 1u);  // phrases match without regard to case
    // A term without any search before the day has neither point.
    EXPECT_EQ(rows[3].keyword_id, 3);
    EXPECT_EQ(rows[3].latest, std::nullopt);
    EXPECT_EQ(rows[3].previous, std::nullopt);
    EXPECT_EQ(metrics({.as_of = day(10)})[2].latest->rank, std::nullopt);  // empty result list

    // A brainstorm project has no app to rank.
    const auto brainstorm = metrics({.as_of = day(10)}, 2);
    ASSERT_EQ(brainstorm.size(), 1u);
    EXPECT_EQ(brainstorm[0].latest->day, day(9));
    EXPECT_EQ(brainstorm[0].previous->rank, std::nullopt);
    EXPECT_TRUE(metrics({.as_of = day(10)}, 99).empty());
}

TEST_F(Board, HistoryWindowEndsWithTheBoardDay) {
    auto history = [&](std::uint32_t days, int as_of) {
        return VQ_ASSERT_OK(list_term_history(conn(), 1, day(as_of), days, 1, 0));
    };
    const auto week = history(7, 10);  // the 4th to the 10th
    ASSERT_EQ(week.size(), 3u);
    const auto& k1 = week.at({1, "us"});
    ASSERT_EQ(k1.size(), 2u);
    EXPECT_EQ(k1[0], (SerpPoint{day(5), 1u, 11, 21, at_ms(5)}));
    EXPECT_EQ(k1[1].day, day(9));
    EXPECT_EQ(week.at({7, "us"}).at(0).rank, 2u);
    for (std::uint32_t days : {0u, 1u}) {
        const auto one = history(days, 9);
        ASSERT_EQ(one.size(), 1u) << days;
        EXPECT_EQ(one.at({1, "us"}).size(), 1u);
    }
    EXPECT_EQ(history(UINT32_MAX, 9).at({1, "us"}).size(), 3u);
    EXPECT_EQ(history(1000000, 9).at({1, "de"}).size(), 1u);
}

TEST_F(Board, UnreadableDayFailsTheRead) {
    ASSERT_TRUE(
        conn().execute_batch("PRAGMA ignore_check_constraints = ON;"
                             "UPDATE serp_snapshots SET day = '2024-03-0x' WHERE phrase = 'k7';"
                             "PRAGMA ignore_check_constraints = OFF"));
    const auto text = error_text(list_term_history(conn(), 1, day(10), 30, 1, 0));
    EXPECT_THAT(text, ::testing::HasSubstr("2024-03-0x"));
    EXPECT_THAT(text, ::testing::HasSubstr("at index 2"));
    EXPECT_FALSE(list_term_metrics(conn(), 1, {.as_of = day(10)}, 1, 0));
}

TEST_F(Board, ProjectPopularityOncePerReading) {
    // Keyword 1 and a second keyword both track "k1"-like phrases in us through case variants.
    ASSERT_TRUE(conn().execute_batch(
        "INSERT INTO keywords (id, project_id, label, source, section, created_at, updated_at) "
        "VALUES (10, 1, 'again', 'manual', 'idea', 0, 0);"
        "INSERT INTO terms (keyword_id, country, phrase, source, created_at, updated_at) VALUES "
        "(10, 'us', 'K1', 'manual', 0, 0);"));
    const auto r = [](std::string country, std::string phrase, std::uint8_t score) {
        return PopularityReading{.store = Store::apple,
                                 .country = std::move(country),
                                 .phrase = std::move(phrase),
                                 .source = PopularitySource::apple_ads,
                                 .score = score,
                                 .raw = double(score),
                                 .fetched_at = at_ms(1)};
    };
    VQ_ASSERT_OK(save_popularity(
        conn(), {r("us", "k1", 50), r("fr", "K1", 40), r("us", "k2", 9), r("us", "other", 7)}));
    ASSERT_TRUE(
        conn().execute_batch("UPDATE popularity SET superseded_at = 3 WHERE phrase = 'k2'"));
    EXPECT_EQ(VQ_ASSERT_OK(list_project_popularity(conn(), 1, true)),
              (std::vector{r("fr", "K1", 40), r("us", "k1", 50)}));
    EXPECT_EQ(VQ_ASSERT_OK(list_project_popularity(conn(), 1, false)),
              (std::vector{r("us", "k2", 9)}));
}

TEST_F(Board, SerpReadsStayOnTheCoveringIndex) {
    auto plan = [&](const std::string& sql) {
        auto details = VQ_ASSERT_OK(query_list(
            conn(), "EXPLAIN QUERY PLAN " + sql,
            [](const Row& row) { return row.get<std::string>(3); }, 1, "2024-03-10", 7, 1, 0));
        std::string all;
        for (const auto& d : details) all += d + "\n";
        return all;
    };
    const auto metrics_plan = plan(board::term_metrics_sql());
    // The latest and comparison days come from the index alone.
    EXPECT_THAT(metrics_plan,
                ::testing::HasSubstr("SEARCH x USING COVERING INDEX ix_serp_snapshots_metrics"));
    EXPECT_THAT(metrics_plan,
                ::testing::HasSubstr("SEARCH sl USING INDEX ix_serp_snapshots_metrics"));
    EXPECT_THAT(metrics_plan,
                ::testing::HasSubstr("SEARCH sp USING INDEX ix_serp_snapshots_metrics"));
    EXPECT_THAT(metrics_plan, ::testing::Not(::testing::HasSubstr("SCAN x")));
    EXPECT_THAT(plan(board::term_history_sql()),
                ::testing::HasSubstr("SEARCH s USING INDEX ix_serp_snapshots_metrics"));

    // Without the index the statements do not even prepare.
    ASSERT_TRUE(conn().execute_batch("DROP INDEX ix_serp_snapshots_metrics"));
    EXPECT_THAT(error_text(list_term_metrics(conn(), 1, {.as_of = day(10)}, 1, 0)),
                ::testing::HasSubstr("no such index: ix_serp_snapshots_metrics"));
}

TEST(BoardShards, FourShardsThroughReadersEqualOneRead) {
    testkit::TempDir dir;
    const auto path = dir / "vorlaquin.db";
    auto handle = VQ_ASSERT_OK(open_and_migrate(VQ_ASSERT_OK(Connection::open(path)), path));
    BoardWindow window{.as_of = day(10), .history_days = 30, .compare_days = 3};
    BoardMetrics whole;
    {
        auto writer = VQ_ASSERT_OK(handle.writer->lock());
        ASSERT_TRUE(writer->execute_batch(board_rows));
        whole = VQ_ASSERT_OK(board_metrics_shard(*writer, 1, window, 1, 0));
        // Each keyword falls in exactly one of the four shards.
        std::size_t rows = 0;
        for (std::int64_t i = 0; i < 4; ++i) {
            rows += VQ_ASSERT_OK(list_term_metrics(*writer, 1, window, 4, i)).size();
        }
        EXPECT_EQ(rows, whole.metrics.size());
    }
    ASSERT_EQ(whole.metrics.size(), 10u);
    const auto sharded = VQ_ASSERT_OK(read_board_metrics_sharded(handle, 1, window));
    EXPECT_EQ(sharded, whole);
    // The shards ran on pooled read-only connections, not on the writer.
    EXPECT_GE(handle.readers->idle_count(), 1u);
}

}  // namespace
}  // namespace vorlaquin::storage
