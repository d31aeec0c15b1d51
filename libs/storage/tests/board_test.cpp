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
    // Days, result lists and metrics all come from the index alone, never from the table rows.
    EXPECT_THAT(metrics_plan,
                ::testing::HasSubstr("SEARCH x USING COVERING INDEX ix_serp_snapshots_metrics"));
    EXPECT_THAT(metrics_plan,
                ::testing::HasSubstr("SEARCH sl USING COVERING INDEX ix_serp_snapshots_metrics"));
    EXPECT_THAT(metrics_plan,
                ::testing::HasSubstr("SEARCH sp USING COVERING INDEX ix_serp_snapshots_metrics"));
    EXPECT_THAT(metrics_plan, ::testing::Not(::testing::HasSubstr("SCAN x")));
    const auto history_plan = plan(board::term_history_sql());
    EXPECT_THAT(history_plan,
                ::testing::HasSubstr("SEARCH s USING COVERING INDEX ix_serp_snapshots_metrics"));
    // The history needs no sort: each term's checks arrive together, by day.
    EXPECT_THAT(history_plan, ::testing::Not(::testing::HasSubstr("TEMP B-TREE")));

    // Without the index the statements do not even prepare.
    ASSERT_TRUE(conn().execute_batch("DROP INDEX ix_serp_snapshots_metrics"));
    EXPECT_THAT(error_text(list_term_metrics(conn(), 1, {.as_of = day(10)}, 1, 0)),
                ::testing::HasSubstr("no such index: ix_serp_snapshots_metrics"));
}

TEST_F(Board, PopularityReadsStayOnIndexes) {
    auto plan = [&](std::string_view sql) {
        auto details = VQ_ASSERT_OK(query_list(
            conn(), "EXPLAIN QUERY PLAN " + std::string(sql),
            [](const Row& row) { return row.get<std::string>(3); }, 1));
        std::string all;
        for (const auto& d : details) all += d + "\n";
        return all;
    };
    for (bool current : {true, false}) {
        const auto readings = plan(board::project_popularity_sql(current));
        EXPECT_THAT(readings, ::testing::HasSubstr("SEARCH pop USING INDEX"));
        EXPECT_THAT(readings, ::testing::Not(::testing::HasSubstr("SCAN pop")));
    }
    const auto unreported = plan(board::unreported_sql);
    EXPECT_THAT(unreported, ::testing::HasSubstr("SEARCH u USING PRIMARY KEY"));
    EXPECT_THAT(unreported, ::testing::Not(::testing::HasSubstr("SCAN u")));
}

// The rank of every stored list as SQLite's own JSON reading gives it (the statement the board
// used before it read ranks from the result lists itself), against the board's points, on lists
// of every shape: escapes, other value types, nesting, spacing, an object, a bare value.
TEST_F(Board, RanksEqualTheFirstMatchOfTheListAsSqliteReadsIt) {
    ASSERT_TRUE(conn().execute_batch(R"sql(
INSERT INTO serp_snapshots (store, country, phrase, day, result_ids, top, checked_at) VALUES
('apple', 'us', 'k3', '2024-03-01', '["me"]', '[]', 1),
('apple', 'us', 'k3', '2024-03-02', '[1, "me"]', '[]', 2),
('apple', 'us', 'k3', '2024-03-03', '[["me"], "me"]', '[]', 3),
('apple', 'us', 'k3', '2024-03-04', '["m\u0065", "x"]', '[]', 4),
('apple', 'us', 'k3', '2024-03-05', ' [ "a" ,"b\"c",  "me" ] ', '[]', 5),
('apple', 'us', 'k3', '2024-03-06', '["ME", "me "]', '[]', 6),
('apple', 'us', 'k3', '2024-03-07', '{"b": "x", "2": "me", "a": "me"}', '[]', 7),
('apple', 'us', 'k3', '2024-03-08', '[null, true, -1.5e3, {"me": 1}, "me", "me"]', '[]', 8),
('apple', 'us', 'k3', '2024-03-09', '[]', '[]', 9),
('apple', 'us', 'k3', '2024-03-10', '"me"', '[]', 10),
('apple', 'us', 'k3', '2024-03-11', '["me"]', '[]', 11),
('apple', 'us', 'k3', '2024-03-12', '["a","me"]', '[]', 12);
)sql"));
    const auto expected = VQ_ASSERT_OK(query_list(
        conn(),
        "SELECT s.day, (SELECT CAST(j.key AS INTEGER) + 1 FROM json_each(s.result_ids) j WHERE "
        "j.value = 'me' LIMIT 1) FROM serp_snapshots s WHERE s.phrase = 'k3' ORDER BY s.day",
        [](const Row& row) -> StorageResult<std::pair<Day, std::optional<std::uint32_t>>> {
            std::pair<Day, std::optional<std::uint32_t>> out;
            VQ_TRY(row.read(0, out.first, out.second));
            return out;
        }));
    ASSERT_EQ(expected.size(), 12u);
    const auto history =
        VQ_ASSERT_OK(list_term_history(conn(), 1, day(12), 30, 1, 0)).at({3, "us"});
    ASSERT_EQ(history.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(history[i].day, expected[i].first);
        EXPECT_EQ(history[i].rank, expected[i].second) << format_day(expected[i].first);
    }
    // The comparison check is read the same way as the latest.
    for (int as_of : {7, 8, 12}) {
        const auto rows = metrics({.as_of = day(as_of), .history_days = 1, .compare_days = 1});
        for (const auto& row : rows) {
            if (row.keyword_id != 3) continue;
            ASSERT_TRUE(row.latest && row.previous);
            EXPECT_EQ(row.latest->rank, expected[as_of - 1].second);
            EXPECT_EQ(row.previous->rank, expected[as_of - 2].second);
        }
    }
    // A brainstorm has no app, so none of its points has a rank.
    for (const auto& [term, points] :
         VQ_ASSERT_OK(list_term_history(conn(), 2, day(12), 30, 1, 0))) {
        for (const auto& p : points) EXPECT_EQ(p.rank, std::nullopt);
    }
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
