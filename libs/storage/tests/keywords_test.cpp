#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "storage_fixture.hpp"
#include "vorlaquin/storage/keywords.hpp"

namespace vorlaquin::storage {
namespace {

using testing::at_ms;
using testing::error_text;

class Keywords : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(conn().execute_batch(
            "INSERT INTO projects (id, store, store_app_id, kind, name, main_country, created_at, "
            "updated_at) VALUES (1, 'apple', '1', 'mine', 'A', 'us', 0, 0), "
            "(2, 'apple', '2', 'mine', 'B', 'us', 0, 0)"));
    }
    StorageResult<KeywordRow> add_result(std::string_view label, std::int64_t project = 1) {
        return insert_keyword(conn(), project, label, KeywordSource::manual, Section::idea,
                              at_ms(5));
    }
    KeywordRow add(std::string_view label) { return VQ_ASSERT_OK(add_result(label)); }
    Connection& conn() { return db.conn(); }
    testing::MemoryDb db;
};

TEST_F(Keywords, InsertTrimsAndReadsBack) {
    const auto k = VQ_ASSERT_OK(insert_keyword(conn(), 1, "\u00a0 photo editor \t",
                                               KeywordSource::ai, Section::listing, at_ms(7)));
    EXPECT_EQ(k, (KeywordRow{.id = k.id,
                             .project_id = 1,
                             .label = "photo editor",
                             .source = KeywordSource::ai,
                             .section = Section::listing,
                             .hidden = false,
                             .created_at = at_ms(7),
                             .updated_at = at_ms(7),
                             .english_only = false}));
    EXPECT_EQ(VQ_ASSERT_OK(read_keyword(conn(), k.id)), k);
    EXPECT_EQ(error_text(read_keyword(conn(), 999)), "keyword 999 not found");
}

TEST_F(Keywords, BlankAndDuplicateLabelsAreRefused) {
    add("timer");
    EXPECT_EQ(error_text(add_result("  ")), "invalid input: keyword must not be empty");
    EXPECT_EQ(error_text(add_result(" Timer ")), "conflict: keyword 'Timer' already exists");
    // Another project may use the same label.
    EXPECT_TRUE(add_result("Timer", 2));
    EXPECT_EQ(VQ_ASSERT_OK(list_keywords(conn(), 1)).size(), 1u);
}

// Only the unique label index reads as a duplicate; a long label and a missing project say what
// they are, and nothing is written by any of them.
TEST_F(Keywords, EachRefusedWriteNamesItsOwnCause) {
    const auto alpha = add("alpha");
    const std::string e_acute = "\u00e9";
    std::string long_accented;
    for (int i = 0; i < 201; ++i) long_accented += e_acute;
    const std::string too_long = "invalid input: keyword is longer than 200 characters";
    struct Case {
        std::string label;
        std::int64_t project;
        std::string insert_error;  // "" when the insert succeeds
    };
    const Case cases[] = {
        {std::string(200, 'b'), 1, ""},
        {long_accented.substr(e_acute.size()), 1, ""},  // 200 two-byte characters
        {std::string(201, 'c'), 1, too_long},
        {long_accented, 1, too_long},
        {" ALPHA ", 1, "conflict: keyword 'ALPHA' already exists"},
        {"delta", 404, "project 404 not found"},
        {"caf\xe9", 1, "invalid input: text is not valid UTF-8"},
    };
    std::size_t stored = 1;
    for (const Case& c : cases) {
        EXPECT_EQ(error_text(add_result(c.label, c.project)), c.insert_error) << c.label;
        if (c.insert_error.empty()) ++stored;
        EXPECT_EQ(VQ_ASSERT_OK(list_keywords(conn(), 1)).size(), stored) << c.label;
    }
    EXPECT_EQ(error_text(rename_keyword(conn(), alpha.id, std::string(201, 'c'), at_ms(9))),
              too_long);
    EXPECT_EQ(error_text(rename_keyword(conn(), alpha.id, "caf\xe9", at_ms(9))),
              "invalid input: text is not valid UTF-8");
    EXPECT_EQ(VQ_ASSERT_OK(read_keyword(conn(), alpha.id)), alpha);
}

TEST_F(Keywords, FindIgnoresAsciiCaseAndBlanks) {
    const auto k = add("Photo Editor");
    EXPECT_EQ(VQ_ASSERT_OK(find_keyword_by_label(conn(), 1, "  photo EDITOR ")), k);
    EXPECT_EQ(VQ_ASSERT_OK(find_keyword_by_label(conn(), 2, "photo editor")), std::nullopt);
    EXPECT_EQ(VQ_ASSERT_OK(find_keyword_by_label(conn(), 1, "   ")), std::nullopt);
}

TEST_F(Keywords, RenameChecksLabelThenConflictsThenId) {
    const auto a = add("alpha");
    add("beta");
    EXPECT_EQ(error_text(rename_keyword(conn(), 999, " ", at_ms(9))),
              "invalid input: keyword must not be empty");
    EXPECT_EQ(error_text(rename_keyword(conn(), a.id, "BETA", at_ms(9))),
              "conflict: keyword 'BETA' already exists");
    EXPECT_EQ(error_text(rename_keyword(conn(), 999, "gamma", at_ms(9))), "keyword 999 not found");
    const auto renamed = VQ_ASSERT_OK(rename_keyword(conn(), a.id, " ALPHA ", at_ms(9)));
    EXPECT_EQ(renamed.label, "ALPHA");
    EXPECT_EQ(renamed.created_at, at_ms(5));
    EXPECT_EQ(renamed.updated_at, at_ms(9));
}

TEST_F(Keywords, FlagUpdatesAlwaysMoveUpdatedAt) {
    const auto k = add("alpha");
    auto hidden = VQ_ASSERT_OK(set_keyword_hidden(conn(), k.id, true, at_ms(10)));
    EXPECT_TRUE(hidden.hidden);
    hidden = VQ_ASSERT_OK(set_keyword_hidden(conn(), k.id, true, at_ms(11)));
    EXPECT_EQ(hidden.updated_at, at_ms(11));
    const auto english = VQ_ASSERT_OK(set_keyword_english_only(conn(), k.id, true, at_ms(12)));
    EXPECT_TRUE(english.english_only);
    EXPECT_TRUE(english.hidden);
    EXPECT_EQ(error_text(set_keyword_hidden(conn(), 999, false, at_ms(1))),
              "keyword 999 not found");
    EXPECT_EQ(error_text(set_keyword_english_only(conn(), 999, false, at_ms(1))),
              "keyword 999 not found");
}

TEST_F(Keywords, ListKeepsIdOrderAndFailsWholeOnAnUnknownWord) {
    const auto a = add("a");
    const auto b = add("b");
    VQ_ASSERT_OK(set_keyword_hidden(conn(), a.id, true, at_ms(6)));
    auto list = VQ_ASSERT_OK(list_keywords(conn(), 1));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id, a.id);
    EXPECT_EQ(list[1], b);
    EXPECT_TRUE(VQ_ASSERT_OK(list_keywords(conn(), 42)).empty());

    ASSERT_TRUE(
        conn().execute_batch("PRAGMA ignore_check_constraints = ON;"
                             "UPDATE keywords SET source = 'robot' WHERE label = 'b';"
                             "PRAGMA ignore_check_constraints = OFF"));
    EXPECT_THAT(error_text(list_keywords(conn(), 1)),
                ::testing::HasSubstr("unknown KeywordSource value 'robot'"));
}

TEST_F(Keywords, DeleteCascadesToTermsAlertsAndCoverage) {
    const auto k = add("alpha");
    ASSERT_TRUE(conn().execute_batch(
        "INSERT INTO terms (keyword_id, country, phrase, source, created_at, updated_at) VALUES "
        "(" +
        std::to_string(k.id) +
        ", 'us', 'alpha', 'verbatim', 0, 0);"
        "INSERT INTO rank_alerts (project_id, keyword_id, country, phrase, day, created_at) VALUES "
        "(1, " +
        std::to_string(k.id) +
        ", 'us', 'alpha', '2024-01-01', 0);"
        "INSERT INTO listing_coverage VALUES (" +
        std::to_string(k.id) + ", 'us', 1, 'alpha', 1, 'title', 0, NULL)"));
    VQ_ASSERT_OK(delete_keyword(conn(), k.id));
    for (const char* table : {"terms", "rank_alerts", "listing_coverage"}) {
        EXPECT_EQ(VQ_ASSERT_OK(query_one(conn(), std::string("SELECT count(*) FROM ") + table,
                                         first_column<std::int64_t>)),
                  0)
            << table;
    }
    EXPECT_EQ(error_text(delete_keyword(conn(), k.id)),
              "keyword " + std::to_string(k.id) + " not found");
}

}  // namespace
}  // namespace vorlaquin::storage
