#include <gtest/gtest.h>

#include "repo_fixture_board.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/storage/keywords.hpp"
#include "vorlaquin/storage/terms.hpp"

namespace vorlaquin::storage {
namespace {

using testing::at_ms;
using testing::error_text;
using Terms = testing::MarketDb;

TEST_F(Terms, UpsertNormalisesThenReplacesInPlace) {
    const auto first =
        VQ_ASSERT_OK(upsert_term(conn(), 10, " US ", "  photo editor ", TermSource::ai, at_ms(5)));
    EXPECT_EQ(first.country, "us");
    EXPECT_EQ(first.phrase, "photo editor");
    EXPECT_EQ(first.created_at, at_ms(5));

    const auto second =
        VQ_ASSERT_OK(upsert_term(conn(), 10, "us", "photo app", TermSource::manual, at_ms(9)));
    EXPECT_EQ(second,
              (TermRow{first.id, 10, "us", "photo app", TermSource::manual, at_ms(5), at_ms(9)}));
    EXPECT_EQ(VQ_ASSERT_OK(read_term(conn(), 10, "Us")), second);
    EXPECT_EQ(VQ_ASSERT_OK(read_term(conn(), 10, "de")), std::nullopt);
}

TEST_F(Terms, InputChecksComeFirstCountryBeforePhrase) {
    const struct {
        std::string country;
        std::string phrase;
        std::string error;
    } cases[] = {
        {"usa", "", "invalid input: invalid country code 'usa'"},
        {"u1", "photo", "invalid input: invalid country code 'u1'"},
        {"us", "   ", "invalid input: phrase must not be empty"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            error_text(upsert_term(conn(), 10, c.country, c.phrase, TermSource::ai, at_ms(1))),
            c.error);
    }
    EXPECT_EQ(error_text(read_term(conn(), 10, "x")), "invalid input: invalid country code 'x'");
    EXPECT_EQ(error_text(delete_term(conn(), 10, "")), "invalid input: invalid country code ''");
    // An unknown keyword is refused by its foreign key.
    const auto orphan = upsert_term(conn(), 999, "us", "photo", TermSource::ai, at_ms(1));
    ASSERT_FALSE(orphan);
    EXPECT_TRUE(orphan.error().is_constraint_violation());
}

TEST_F(Terms, DeleteReportsWhetherARowWent) {
    VQ_ASSERT_OK(upsert_term(conn(), 10, "us", "photo", TermSource::ai, at_ms(1)));
    EXPECT_TRUE(VQ_ASSERT_OK(delete_term(conn(), 10, "US")));
    EXPECT_FALSE(VQ_ASSERT_OK(delete_term(conn(), 10, "us")));
}

TEST_F(Terms, ProjectListsInKeywordThenCountryOrder) {
    EXPECT_TRUE(VQ_ASSERT_OK(list_project_terms(conn(), 1)).empty());
    VQ_ASSERT_OK(upsert_term(conn(), 12, "us", "video", TermSource::ai, at_ms(1)));
    VQ_ASSERT_OK(upsert_term(conn(), 10, "us", "photo", TermSource::ai, at_ms(1)));
    VQ_ASSERT_OK(upsert_term(conn(), 10, "fr", "photo", TermSource::ai, at_ms(1)));
    VQ_ASSERT_OK(upsert_term(conn(), 11, "us", "secret", TermSource::ai, at_ms(1)));
    std::vector<std::pair<std::int64_t, std::string>> order;
    for (const auto& t : VQ_ASSERT_OK(list_project_terms(conn(), 1))) {
        order.emplace_back(t.keyword_id, t.country);
    }
    EXPECT_EQ(order, (std::vector<std::pair<std::int64_t, std::string>>{
                         {10, "fr"}, {10, "us"}, {11, "us"}, {12, "us"}}));
}

TEST_F(Terms, TrackedPhrasesOfVisibleKeywordsInMarkets) {
    VQ_ASSERT_OK(upsert_term(conn(), 10, "us", "Photo", TermSource::ai, at_ms(1)));
    VQ_ASSERT_OK(upsert_term(conn(), 12, "us", "photo", TermSource::ai, at_ms(1)));  // same pair
    VQ_ASSERT_OK(upsert_term(conn(), 12, "de", "Video", TermSource::ai, at_ms(1)));
    VQ_ASSERT_OK(upsert_term(conn(), 10, "fr", "photo", TermSource::ai, at_ms(1)));   // no market
    VQ_ASSERT_OK(upsert_term(conn(), 11, "us", "secret", TermSource::ai, at_ms(1)));  // hidden
    const auto pairs = VQ_ASSERT_OK(read_tracked_phrases(conn(), 1));
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0], (std::pair<std::string, std::string>{"de", "Video"}));
    EXPECT_EQ(pairs[1].first, "us");
    EXPECT_TRUE(iequals_ascii(pairs[1].second, "photo"));
}

TEST_F(Terms, UnknownStoredSourceFailsTheWholeList) {
    VQ_ASSERT_OK(upsert_term(conn(), 10, "us", "photo", TermSource::ai, at_ms(1)));
    ASSERT_TRUE(
        conn().execute_batch("PRAGMA ignore_check_constraints = ON;"
                             "UPDATE terms SET source = 'robot';"
                             "PRAGMA ignore_check_constraints = OFF"));
    EXPECT_EQ(error_text(list_project_terms(conn(), 1)),
              "database error: conversion error from type TEXT at index 4: unknown TermSource "
              "value 'robot'");
}

}  // namespace
}  // namespace vorlaquin::storage
