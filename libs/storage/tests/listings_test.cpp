#include <gtest/gtest.h>

#include "repo_fixture_board.hpp"
#include "vorlaquin/storage/listings.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::storage {
namespace {

using testing::at_ms;
using testing::error_text;
using Listings = testing::MarketDb;

TEST_F(Listings, UpsertTrimsTheLocaleAndReplacesEveryText) {
    const auto first = VQ_ASSERT_OK(
        upsert_listing(conn(), 1, {.locale = " en-US ", .title = "Photo", .subtitle = "Edit fast"},
                       ListingSource::public_page, at_ms(1500)));
    EXPECT_EQ(first, (StoredListing{.project_id = 1,
                                    .locale = "en-US",
                                    .title = "Photo",
                                    .subtitle = "Edit fast",
                                    .source = ListingSource::public_page,
                                    .fetched_at = at_ms(1500)}));

    const auto second = VQ_ASSERT_OK(upsert_listing(
        conn(), 1, {.locale = "en-US", .title = "Photo Pro", .keywords = "photo,edit"},
        ListingSource::console, at_ms(2500)));
    EXPECT_EQ(second.subtitle, std::nullopt);  // absent clears
    EXPECT_EQ(second.keywords, "photo,edit");
    EXPECT_EQ(second.source, ListingSource::console);
    EXPECT_EQ(second.fetched_at, at_ms(2500));
    EXPECT_EQ(VQ_ASSERT_OK(read_listing(conn(), 1, "en-US")), second);
    // Stored as "console", not as the enumerator's name.
    EXPECT_EQ(
        VQ_ASSERT_OK(query_one(conn(), "SELECT source FROM listings", first_column<std::string>)),
        "console");
}

TEST_F(Listings, LookupsAreExactAndAbsenceIsNone) {
    VQ_ASSERT_OK(upsert_listing(conn(), 1, {.locale = "en-US"}, ListingSource::console, at_ms(1)));
    EXPECT_EQ(VQ_ASSERT_OK(read_listing(conn(), 1, "fr")), std::nullopt);
    EXPECT_EQ(VQ_ASSERT_OK(read_listing(conn(), 1, "en-us")), std::nullopt);
    EXPECT_EQ(VQ_ASSERT_OK(read_listing(conn(), 1, " en-US")), std::nullopt);
}

TEST_F(Listings, ProjectListingsInLocaleOrder) {
    for (const char* locale : {"fr", "en-US", "de-DE"}) {
        VQ_ASSERT_OK(
            upsert_listing(conn(), 1, {.locale = locale}, ListingSource::console, at_ms(1)));
    }
    VQ_ASSERT_OK(upsert_listing(conn(), 2, {.locale = "it"}, ListingSource::console, at_ms(1)));
    std::vector<std::string> locales;
    for (const auto& l : VQ_ASSERT_OK(read_project_listings(conn(), 1)))
        locales.push_back(l.locale);
    EXPECT_EQ(locales, (std::vector<std::string>{"de-DE", "en-US", "fr"}));
}

TEST_F(Listings, RefusalsAndBadRows) {
    EXPECT_EQ(
        error_text(upsert_listing(conn(), 1, {.locale = " \t"}, ListingSource::console, at_ms(1))),
        "invalid input: listing locale must not be empty");
    const auto orphan =
        upsert_listing(conn(), 999, {.locale = "en"}, ListingSource::console, at_ms(1));
    ASSERT_FALSE(orphan);
    EXPECT_TRUE(orphan.error().is_constraint_violation());

    VQ_ASSERT_OK(upsert_listing(conn(), 1, {.locale = "en"}, ListingSource::console, at_ms(1)));
    ASSERT_TRUE(
        conn().execute_batch("PRAGMA ignore_check_constraints = ON;"
                             "UPDATE listings SET source = 'scraped';"
                             "PRAGMA ignore_check_constraints = OFF"));
    EXPECT_EQ(error_text(read_project_listings(conn(), 1)),
              "database error: conversion error from type TEXT at index 8: unknown ListingSource "
              "value 'scraped'");
}

TEST_F(Listings, GoWithTheirProject) {
    VQ_ASSERT_OK(upsert_listing(conn(), 1, {.locale = "en"}, ListingSource::console, at_ms(1)));
    VQ_ASSERT_OK(delete_project(conn(), 1));
    EXPECT_TRUE(VQ_ASSERT_OK(read_project_listings(conn(), 1)).empty());
}

}  // namespace
}  // namespace vorlaquin::storage
