#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <set>

#include "storage_fixture.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/storage/board_read.hpp"
#include "vorlaquin/storage/keywords.hpp"
#include "vorlaquin/storage/popularity.hpp"
#include "vorlaquin/storage/serp_snapshots.hpp"

namespace vorlaquin::storage {
namespace {

using testing::at_ms;
using testing::error_text;

Day march(int n) {
    return Day{std::chrono::year{2024} / std::chrono::March / n};
}

// Project 1: app "me" on the App Store, markets us then de. Keyword 1 "alpha" tracks "alpha" in us
// and de (and fr, not a market); keyword 2 has no terms; keyword 3 tracks "ÜBER" in us. Checks of
// "alpha" in us on the 1st, 5th and 10th, and on the 12th (after the board's day).
// Project 2 is another App Store app with its own keyword "gamma" in us.
constexpr std::string_view board_rows = R"sql(
INSERT INTO projects (id, store, store_app_id, kind, name, main_country, created_at, updated_at)
VALUES (1, 'apple', 'me', 'mine', 'A', 'us', 0, 0), (2, 'apple', 'other', 'mine', 'B', 'us', 0, 0);
INSERT INTO project_markets VALUES (1, 'de', 1), (1, 'us', 0), (2, 'us', 0);
INSERT INTO keywords (id, project_id, label, source, section, created_at, updated_at) VALUES
(1, 1, 'alpha', 'manual', 'listing', 0, 0), (2, 1, 'empty', 'ai', 'idea', 0, 0),
(3, 1, 'über', 'manual', 'idea', 0, 0), (9, 2, 'gamma', 'manual', 'idea', 0, 0);
INSERT INTO terms (keyword_id, country, phrase, source, created_at, updated_at) VALUES
(1, 'de', 'alpha', 'ai', 0, 0), (1, 'us', 'alpha', 'verbatim', 0, 0),
(1, 'fr', 'alpha', 'ai', 0, 0), (3, 'us', 'ÜBER', 'manual', 0, 0), (9, 'us', 'gamma', 'ai', 0, 0);
INSERT INTO serp_snapshots (store, country, phrase, day, result_ids, top, volume, difficulty,
                            checked_at) VALUES
('apple', 'us', 'alpha', '2024-03-01', '["me"]', '[]', 10, 20, 1),
('apple', 'us', 'alpha', '2024-03-05', '["x","me"]', '[]', 11, 21, 5),
('apple', 'us', 'alpha', '2024-03-10', '["x","y"]', '[]', 12, 22, 10),
('apple', 'us', 'alpha', '2024-03-12', '["me"]', '[]', 13, 23, 12);
)sql";

class BoardRead : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(conn().execute_batch(board_rows)); }
    Connection& conn() { return db.conn(); }
    std::vector<BoardKeywordRecord> board(BoardWindow window = {march(10), 60, 6}) {
        return VQ_ASSERT_OK(read_board(conn(), 1, window));
    }
    void fetch(std::vector<PopularityReading> readings, std::vector<std::string> unreported,
               PopularitySource source, std::int64_t ms) {
        for (auto& r : readings) r.fetched_at = at_ms(ms), r.source = source;
        VQ_ASSERT_OK(record_popularity_fetch(conn(), {.store = Store::apple,
                                                      .country = "us",
                                                      .source = source,
                                                      .fetched_at = at_ms(ms),
                                                      .readings = std::move(readings),
                                                      .unreported = std::move(unreported)}));
    }
    static PopularityReading reading(std::string phrase, std::uint8_t score) {
        return {.country = "us", .phrase = std::move(phrase), .score = score, .raw = 1.0};
    }
    testing::MemoryDb db;
};

TEST_F(BoardRead, KeywordsInIdOrderWithTheirMarketTerms) {
    const auto records = board();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].keyword.label, "alpha");
    EXPECT_EQ(records[0].keyword.section, Section::listing);
    ASSERT_EQ(records[0].terms.size(), 2u);  // fr is not a market
    EXPECT_EQ(records[0].terms[0].country, "us");
    EXPECT_EQ(records[0].terms[1].country, "de");
    EXPECT_EQ(records[0].terms[1].source, TermSource::ai);
    EXPECT_TRUE(records[1].terms.empty());  // a keyword without terms
    EXPECT_EQ(records[2].keyword.id, 3);

    // A term never checked has no points at all.
    const auto& de = records[0].terms[1];
    EXPECT_FALSE(de.latest || de.previous);
    EXPECT_TRUE(de.history.empty());

    EXPECT_TRUE(VQ_ASSERT_OK(read_board(conn(), 77, {march(10), 60, 6})).empty());
}

TEST_F(BoardRead, PreviousCheckIsCompareDaysBeforeTheLatestElseTheOneBefore) {
    auto us = board()[0].terms[0];
    ASSERT_TRUE(us.latest && us.previous);
    EXPECT_EQ(us.latest->day, march(10));  // the 12th lies after the board's day
    EXPECT_EQ(us.latest->rank, std::nullopt);
    EXPECT_EQ(us.previous->day, march(1));  // the newest check on or before the 4th
    EXPECT_EQ(us.previous->rank, 1u);
    ASSERT_EQ(us.history.size(), 3u);
    EXPECT_EQ(us.history.front().day, march(1));
    EXPECT_EQ(us.history.back().day, march(10));

    ASSERT_TRUE(conn().execute_batch("DELETE FROM serp_snapshots WHERE day = '2024-03-01'"));
    us = board()[0].terms[0];
    EXPECT_EQ(us.previous->day, march(5));
    EXPECT_EQ(us.previous->rank, 2u);

    // The history window ends with the board's day.
    EXPECT_EQ(board({march(10), 3, 6})[0].terms[0].history.size(), 1u);
}

TEST_F(BoardRead, BrainstormProjectHasMetricsWithoutRanks) {
    ASSERT_TRUE(conn().execute_batch(
        "PRAGMA ignore_check_constraints = ON;"
        "UPDATE projects SET kind = 'brainstorm', store_app_id = NULL WHERE id = 1;"
        "PRAGMA ignore_check_constraints = OFF"));
    const auto us = board()[0].terms[0];
    EXPECT_EQ(us.latest->rank, std::nullopt);
    EXPECT_EQ(us.previous->rank, std::nullopt);
    EXPECT_EQ(us.latest->volume, 12);
    EXPECT_EQ(us.latest->difficulty, 22);
}

TEST_F(BoardRead, PopularityJoinsByCountryAndCaseFreePhrase) {
    fetch({reading("alpha", 40)}, {"über"}, PopularitySource::imported, 100);
    fetch({reading("alpha", 55)}, {}, PopularitySource::apple_ads, 100);
    // A later Apple Ads fetch leaves "alpha" out: its 55 becomes the last reported score.
    fetch({}, {"alpha"}, PopularitySource::apple_ads, 200);
    fetch({reading("alpha", 60)}, {}, PopularitySource::google_ads_planner, 300);

    const auto records = board();
    const auto& alpha = records[0].terms[0];
    ASSERT_EQ(alpha.popularity.size(), 2u);
    EXPECT_EQ(alpha.popularity[0].source, PopularitySource::google_ads_planner);
    EXPECT_EQ(alpha.popularity[1].source, PopularitySource::imported);
    ASSERT_TRUE(alpha.last_reported);
    EXPECT_EQ(alpha.last_reported->score, 55);
    EXPECT_TRUE(alpha.unreported);

    const auto& uber = records[2].terms[0];
    EXPECT_EQ(uber.phrase, "ÜBER");
    EXPECT_TRUE(uber.unreported);  // stored as "über"
    EXPECT_TRUE(uber.popularity.empty());
    EXPECT_FALSE(records[0].terms[1].unreported);  // de was not fetched
}

TEST_F(BoardRead, LastReportedKeepsTheNewestSupersededReading) {
    ASSERT_TRUE(conn().execute_batch(
        "INSERT INTO popularity (store, country, phrase, source, score, raw, fetched_at, "
        "superseded_at) VALUES ('apple', 'us', 'alpha', 'apple_ads', 30, 1, 50, 60), "
        "('apple', 'us', 'Alpha', 'imported', 35, 1, 70, 80), "
        "('apple', 'us', 'alpha', 'google_ads_planner', 31, 1, 70, 90)"));
    const auto popularity = VQ_ASSERT_OK(read_board_popularity(conn(), 1));
    const auto& last = popularity.last_reported.at(board_phrase_key("us", "ALPHA"));
    // Two readings fetched at 70: the first read (in source order) stays.
    EXPECT_EQ(last.score, 31);
    EXPECT_EQ(last.source, PopularitySource::google_ads_planner);
    EXPECT_TRUE(popularity.current.empty());
}

TEST_F(BoardRead, FingerprintFollowsEveryBoardInput) {
    auto fingerprint = [&] { return VQ_ASSERT_OK(read_board_fingerprint(conn(), 1)); };
    std::int64_t clock = 1000;
    const struct {
        const char* what;
        std::function<void()> change;
        bool changes;
    } cases[] = {
        {"keyword added",
         [&] {
             VQ_ASSERT_OK(insert_keyword(conn(), 1, "beta", KeywordSource::manual, Section::idea,
                                         at_ms(++clock)));
         },
         true},
        {"keyword hidden",
         [&] { VQ_ASSERT_OK(set_keyword_hidden(conn(), 1, true, at_ms(++clock))); }, true},
        {"term edited",
         [&] {
             ASSERT_TRUE(conn().execute_batch(
                 "UPDATE terms SET phrase = 'alpha two', updated_at = 5000 WHERE keyword_id = 1 "
                 "AND country = 'de'"));
         },
         true},
        {"check stored",
         [&] {
             VQ_ASSERT_OK(upsert_snapshot(conn(), Store::apple, "us", "alpha", march(11), {"me"},
                                          {}, 50, 50, at_ms(++clock)));
         },
         true},
        {"another project's popularity fetch",
         [&] {
             VQ_ASSERT_OK(record_popularity_fetch(conn(), {.store = Store::apple,
                                                           .country = "gb",
                                                           .source = PopularitySource::apple_ads,
                                                           .fetched_at = at_ms(++clock),
                                                           .readings = {},
                                                           .unreported = {"gamma"}}));
         },
         true},
        {"listing changed",
         [&] {
             ASSERT_TRUE(conn().execute_batch(
                 "INSERT INTO listings (project_id, locale, title, source, fetched_at) "
                 "VALUES (1, 'en-US', 'New title', 'console', 9000)"));
         },
         false},
    };
    for (const auto& c : cases) {
        const auto before = fingerprint();
        c.change();
        EXPECT_EQ(fingerprint() != before, c.changes) << c.what << ": " << before;
    }
    EXPECT_THAT(error_text(read_board_fingerprint(conn(), 77)), ::testing::HasSubstr("no rows"));
}

// Every statement the board and its fingerprint run, caught as SQLite runs them, keeps to indexes:
// no table is scanned in full.
TEST_F(BoardRead, EveryBoardStatementSearchesAnIndex) {
    std::set<std::string> statements;
    const auto caught = [](unsigned, void* into, void* stmt, void*) {
        static_cast<std::set<std::string>*>(into)->insert(
            sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)));
        return 0;
    };
    sqlite3_trace_v2(conn().raw(), SQLITE_TRACE_STMT, caught, &statements);
    fetch({reading("alpha", 40)}, {"über"}, PopularitySource::imported, 100);
    statements.clear();
    board();
    VQ_ASSERT_OK(read_board_fingerprint(conn(), 1));
    sqlite3_trace_v2(conn().raw(), 0, nullptr, nullptr);

    ASSERT_GE(statements.size(), 6u);
    for (const auto& sql : statements) {
        // Prepared directly: the plan needs no parameter values.
        sqlite3_stmt* explain = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(conn().raw(), ("EXPLAIN QUERY PLAN " + sql).c_str(), -1,
                                     &explain, nullptr),
                  SQLITE_OK)
            << sql;
        while (sqlite3_step(explain) == SQLITE_ROW) {
            const std::string step(reinterpret_cast<const char*>(sqlite3_column_text(explain, 3)));
            EXPECT_FALSE(step.starts_with("SCAN")) << step << "\n  in: " << sql;
        }
        sqlite3_finalize(explain);
    }
}

}  // namespace
}  // namespace vorlaquin::storage
