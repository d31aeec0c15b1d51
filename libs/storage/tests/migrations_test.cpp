// The code steps of the migration list (difficulty re-estimate, English-only keywords, scoring
// fingerprint column), run the way a user's file meets them: a file left at an older version by an
// earlier release, with rows in it, opened by this one.
#include <gtest/gtest.h>

#include "schema/english_only.hpp"
#include "storage_fixture.hpp"
#include "vorlaquin/storage/db.hpp"
#include "vorlaquin/storage/estimate_inputs.hpp"
#include "vorlaquin/testkit/log_capture.hpp"
#include "vorlaquin/testkit/temp_dir.hpp"

namespace vorlaquin::storage {
namespace {

using testing::error_text;

// A file brought to `version` by the first steps of the list, then filled by `rows`.
class OlderFile : public ::testing::Test {
  protected:
    void make_at(std::size_t version, std::string_view rows) {
        {
            auto handle = open_and_migrate_with(VQ_ASSERT_OK(Connection::open(path())), path(),
                                                migration_steps().first(version));
            ASSERT_TRUE(handle) << handle.error().message();
        }
        auto conn = VQ_ASSERT_OK(Connection::open(path()));
        ASSERT_TRUE(conn.execute_batch(rows)) << rows;
    }
    // Opens with the whole list; the writer stays locked for the test.
    Connection& migrate() {
        auto handle = open_and_migrate(VQ_ASSERT_OK(Connection::open(path())), path());
        EXPECT_TRUE(handle) << handle.error().message();
        handle_ = std::move(*handle);
        guard_.emplace(std::move(*handle_->writer->lock()));
        return **guard_;
    }
    std::filesystem::path path() const { return dir / "vorlaquin.db"; }
    std::optional<std::int64_t> int_at(Connection& c, std::string_view sql) {
        return VQ_ASSERT_OK(query_one(c, sql, first_column<std::optional<std::int64_t>>));
    }

    testkit::TempDir dir;
    std::optional<DbHandle> handle_;
    std::optional<Writer::Guard> guard_;
};

// Ten apps named as the phrase, 1000 ratings each: the difficulty is 100 * log10(1 + 1000 / d) / 5
// for density d, so 60 at the default density and 80 at 0.1.
std::string ten_equal_apps() {
    std::vector<AppSummary> apps;
    for (int i = 0; i < 10; ++i) {
        apps.push_back({.store = Store::apple,
                        .id = std::to_string(100 + i),
                        .name = "Photo Editor",
                        .rating_count = 1000});
    }
    return app_summaries_to_json(apps);
}

std::string version8_rows() {
    const std::string top = ten_equal_apps();
    const std::string ids = R"(["100","101","102","103","104","105","106","107","108","109"])";
    auto snapshot = [&](int id, const char* country, const std::string& top_text,
                        const char* difficulty) {
        return "INSERT INTO serp_snapshots (id, store, country, phrase, day, result_ids, top, "
               "volume, difficulty, checked_at) VALUES (" +
               std::to_string(id) + ", 'apple', '" + country +
               "', 'photo editor', '2024-03-05', '" + ids + "', '" + top_text + "', 10, " +
               difficulty + ", 0);";
    };
    return
        // Snapshots: readable in us (no density), de (density 0.1) and fr (a NULL density row);
        // one whose top is JSON but not app summaries; one never estimated.
        "INSERT INTO market_density (store, country, day, density, computed_at) VALUES "
        "('apple', 'de', '2024-03-05', 0.1, 0), ('apple', 'fr', '2024-03-05', NULL, 0);" +
        snapshot(1, "us", top, "7") + snapshot(2, "de", top, "7") + snapshot(3, "fr", top, "7") +
        snapshot(4, "gb", R"([{"title":"not an app"}])", "7") + snapshot(5, "it", top, "NULL") +
        // Project 1: us and de. Keywords tracked in us (1), in us and de (2), in de (3), and in us
        // plus fr, which is not a market of the project (4).
        "INSERT INTO projects (id, store, store_app_id, kind, name, main_country, created_at, "
        "updated_at) VALUES (1, 'apple', '1', 'mine', 'A', 'us', 0, 0), "
        "(2, 'apple', '2', 'mine', 'B', 'us', 0, 0), (3, 'apple', '3', 'mine', 'C', 'us', 0, 0);"
        "INSERT INTO project_markets (project_id, country) VALUES (1, 'us'), (1, 'de'), "
        "(2, 'us'), (2, 'gb'), (3, 'us'), (3, 'gb'), (3, 'de');"
        "INSERT INTO keywords (id, project_id, label, source, section, created_at, updated_at) "
        "VALUES (1, 1, 'a', 'manual', 'idea', 0, 0), (2, 1, 'b', 'manual', 'idea', 0, 0), "
        "(3, 1, 'c', 'manual', 'idea', 0, 0), (4, 1, 'd', 'manual', 'idea', 0, 0), "
        // Project 2 searches only in English; project 3 in us, gb and de.
        "(5, 2, 'a', 'manual', 'idea', 0, 0), (6, 3, 'a', 'manual', 'idea', 0, 0), "
        "(7, 3, 'b', 'manual', 'idea', 0, 0);"
        "INSERT INTO terms (keyword_id, country, phrase, source, created_at, updated_at) VALUES "
        "(1, 'us', 'a', 'verbatim', 0, 0), (2, 'us', 'b', 'verbatim', 0, 0), "
        "(2, 'de', 'b', 'verbatim', 0, 0), (3, 'de', 'c', 'verbatim', 0, 0), "
        "(4, 'us', 'd', 'verbatim', 0, 0), (4, 'fr', 'd', 'verbatim', 0, 0), "
        "(5, 'us', 'a', 'verbatim', 0, 0), (6, 'us', 'a', 'verbatim', 0, 0), "
        "(6, 'gb', 'a', 'verbatim', 0, 0), (7, 'us', 'b', 'verbatim', 0, 0);"
        "INSERT INTO popularity (store, country, phrase, source, score, raw, fetched_at) VALUES "
        "('apple', 'us', 'a', 'apple_ads', 50, 50, 0);"
        "INSERT INTO audit_scores (project_id, day, total) VALUES (1, '2024-03-05', 40);";
}

TEST_F(OlderFile, Version8FileReaches33ThroughTheCodeSteps) {
    make_at(8, version8_rows());
    testkit::LogCapture log;
    Connection& c = migrate();
    EXPECT_EQ(VQ_ASSERT_OK(read_user_version(c)), 33u);
    auto applied = log.with_message("applied storage migration");
    ASSERT_EQ(applied.size(), 25u);
    EXPECT_EQ(*applied.front().field("version"), "9");

    // Difficulty: recomputed with the market's density, reset for the unreadable row, untouched
    // where it was never estimated.
    auto difficulty = [&](int id) {
        return int_at(c, "SELECT difficulty FROM serp_snapshots WHERE id = " + std::to_string(id));
    };
    EXPECT_EQ(difficulty(1), 60);
    EXPECT_EQ(difficulty(2), 80);
    EXPECT_EQ(difficulty(3), 60);
    EXPECT_EQ(difficulty(4), std::nullopt);
    EXPECT_EQ(difficulty(5), std::nullopt);

    auto warnings = log.with_message("stored SERP unreadable; difficulty reset to unknown");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].level, LogLevel::warn);
    EXPECT_EQ(warnings[0].target, "storage::schema::difficulty_v2");
    EXPECT_EQ(*warnings[0].field("id"), "4");
    EXPECT_FALSE(warnings[0].field("error")->empty());

    // Step 9 rewrote four rows; step 10 no longer selects the one it reset.
    auto recomputed = log.with_message("recomputed SERP difficulty on the current scale");
    ASSERT_EQ(recomputed.size(), 2u);
    EXPECT_EQ(*recomputed[0].field("rows"), "4");
    EXPECT_EQ(*recomputed[1].field("rows"), "3");

    // English-only: tracked in exactly the project's English markets, beside other markets.
    auto marked =
        VQ_ASSERT_OK(query_list(c, "SELECT id FROM keywords WHERE english_only = 1 ORDER BY id",
                                first_column<std::int64_t>));
    // Project 1 (us, de): 1 and 4; project 2 (English only): none; project 3 (us, gb, de): 6 (us,
    // gb), not 7 (us only).
    EXPECT_EQ(marked, (std::vector<std::int64_t>{1, 4, 6}));
    auto marked_event = log.with_message("marked English-only keywords");
    ASSERT_EQ(marked_event.size(), 1u);
    EXPECT_EQ(marked_event[0].target, "storage::schema::english_only");
    EXPECT_EQ(*marked_event[0].field("keywords"), "3");

    // Columns added by later steps hold their defaults on the rows that were already there.
    EXPECT_EQ(int_at(c, "SELECT scale FROM audit_scores"), 1);
    EXPECT_EQ(int_at(c, "SELECT superseded_at FROM popularity"), std::nullopt);
    EXPECT_EQ(int_at(c,
                     "SELECT count(*) FROM serp_snapshots WHERE unsure = 0 AND result_count "
                     "IS NULL AND est_metrics_version IS NULL AND est_scoring_fp IS NULL"),
              5);
}

TEST_F(OlderFile, FailingCodeStepLeavesTheFileAtTheStepBefore) {
    // A file at version 10 that already has the column step 11 adds: the ALTER fails, nothing of
    // step 11 survives, and the file stays at 10.
    make_at(10, version8_rows() + "ALTER TABLE keywords ADD COLUMN english_only INTEGER;");
    auto handle = open_and_migrate(VQ_ASSERT_OK(Connection::open(path())), path());
    ASSERT_FALSE(handle);
    EXPECT_EQ(handle.error().message(), "database error: duplicate column name: english_only");
    auto conn = VQ_ASSERT_OK(Connection::open(path()));
    EXPECT_EQ(VQ_ASSERT_OK(read_user_version(conn)), 10u);
    EXPECT_EQ(int_at(conn, "SELECT count(*) FROM keywords WHERE english_only IS NOT NULL"), 0);
}

TEST(EnglishOnlySelection, ChoosesKeywordsTrackedInExactlyTheEnglishMarkets) {
    using schema::KeywordTermCountries;
    const std::map<std::int64_t, schema::ProjectMarketSets> projects = {
        {1, {.english = {"gb", "us"}, .other = {"de"}}},
        {2, {.english = {"gb", "us"}, .other = {}}},
        {3, {.english = {}, .other = {"de", "fr"}}},
    };
    const std::map<std::int64_t, KeywordTermCountries> keywords = {
        {10, {1, {"gb", "us"}}},        // chosen
        {11, {1, {"us"}}},              // misses gb
        {12, {1, {"de", "gb", "us"}}},  // also tracked in de
        {20, {2, {"us"}}},              // project searches only in English
        {21, {2, {"gb", "us"}}},
        {30, {3, {"de"}}},  // project has no English market
        {40, {4, {"us"}}},  // project without markets
    };
    EXPECT_EQ(schema::select_english_only_keywords(projects, keywords),
              std::vector<std::int64_t>{10});
}

TEST(CodeSteps, EmptyDatabaseReportsZeroRows) {
    testkit::LogCapture log;
    testing::MemoryDb db;
    auto recomputed = log.with_message("recomputed SERP difficulty on the current scale");
    ASSERT_EQ(recomputed.size(), 2u);
    EXPECT_EQ(*recomputed[0].field("rows"), "0");
    auto marked = log.with_message("marked English-only keywords");
    ASSERT_EQ(marked.size(), 1u);
    EXPECT_EQ(*marked[0].field("keywords"), "0");
}

TEST_F(OlderFile, FingerprintStepKeepsAColumnThatIsAlreadyThere) {
    // A branch that had the column under another step number: step 29 finds it and does nothing.
    make_at(28,
            "ALTER TABLE serp_snapshots ADD COLUMN est_scoring_fp TEXT;"
            "INSERT INTO serp_snapshots (store, country, phrase, day, result_ids, top, "
            "checked_at, est_scoring_fp) VALUES ('apple', 'us', 'p', '2024-03-05', '[]', '[]', 0, "
            "'kept')");
    Connection& c = migrate();
    EXPECT_EQ(VQ_ASSERT_OK(read_user_version(c)), 33u);
    EXPECT_EQ(VQ_ASSERT_OK(query_one(c, "SELECT est_scoring_fp FROM serp_snapshots",
                                     first_column<std::string>)),
              "kept");
}

}  // namespace
}  // namespace vorlaquin::storage
