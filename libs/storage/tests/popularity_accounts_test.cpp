#include <gtest/gtest.h>

#include "storage_fixture.hpp"
#include "vorlaquin/storage/popularity_accounts.hpp"

namespace vorlaquin::storage {
namespace {

using testing::at_ms;
using testing::error_text;

class PopularityAccounts : public ::testing::Test {
  protected:
    Connection& conn() { return db.conn(); }
    testing::MemoryDb db;
};

TEST_F(PopularityAccounts, ReconnectKeepsTheRowAndClearsTheStatus) {
    const auto first = VQ_ASSERT_OK(upsert_popularity_account(
        conn(), PopularitySource::apple_ads, " Ads ", " ref-1 ", " org 1 ", at_ms(10)));
    EXPECT_EQ(first, (PopularityAccountRow{.id = first.id,
                                           .label = "Ads",
                                           .identity = " org 1 ",
                                           .keychain_ref = "ref-1",
                                           .created_at = at_ms(10),
                                           .updated_at = at_ms(10),
                                           .source = PopularitySource::apple_ads}));
    VQ_ASSERT_OK(
        set_popularity_account_status(conn(), PopularitySource::apple_ads, "ok", at_ms(20)));
    const auto tested = VQ_ASSERT_OK(read_popularity_account(conn(), PopularitySource::apple_ads));
    EXPECT_EQ(tested->status, "ok");
    EXPECT_EQ(tested->last_tested_at, at_ms(20));
    EXPECT_EQ(tested->updated_at, at_ms(20));

    const auto second = VQ_ASSERT_OK(upsert_popularity_account(
        conn(), PopularitySource::apple_ads, "Ads 2", "ref-2", std::nullopt, at_ms(30)));
    EXPECT_EQ(second, (PopularityAccountRow{.id = first.id,
                                            .label = "Ads 2",
                                            .identity = std::nullopt,
                                            .keychain_ref = "ref-2",
                                            .status = std::nullopt,
                                            .last_tested_at = at_ms(20),
                                            .created_at = at_ms(10),
                                            .updated_at = at_ms(30),
                                            .source = PopularitySource::apple_ads}));
    EXPECT_EQ(VQ_ASSERT_OK(list_popularity_accounts(conn())).size(), 1u);
}

TEST_F(PopularityAccounts, RefusalsBeforeAnyWrite) {
    const struct {
        std::string label;
        std::string ref;
        std::string error;
    } cases[] = {
        {"   ", "", "invalid input: account label must not be empty"},
        {"Ads", "", "invalid input: keychain reference must not be empty"},
        {"Ads", " \t", "invalid input: keychain reference must not be empty"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_text(upsert_popularity_account(conn(), PopularitySource::imported, c.label,
                                                       c.ref, std::nullopt, at_ms(1))),
                  c.error);
    }
    EXPECT_TRUE(VQ_ASSERT_OK(list_popularity_accounts(conn())).empty());

    EXPECT_EQ(error_text(set_popularity_account_status(conn(), PopularitySource::google_ads_planner,
                                                       "ok", at_ms(1))),
              "popularity account GoogleAdsPlanner not found");
    EXPECT_EQ(VQ_ASSERT_OK(read_popularity_account(conn(), PopularitySource::imported)),
              std::nullopt);

    // A keychain reference belongs to one source.
    VQ_ASSERT_OK(upsert_popularity_account(conn(), PopularitySource::apple_ads, "A", "ref",
                                           std::nullopt, at_ms(1)));
    const auto clash = upsert_popularity_account(conn(), PopularitySource::imported, "B", "ref",
                                                 std::nullopt, at_ms(2));
    ASSERT_FALSE(clash);
    EXPECT_TRUE(clash.error().is_constraint_violation());
}

TEST_F(PopularityAccounts, DeleteRemovesOnlyThatSourcesRow) {
    VQ_ASSERT_OK(upsert_popularity_account(conn(), PopularitySource::imported, "File", "r1",
                                           std::nullopt, at_ms(1)));
    VQ_ASSERT_OK(upsert_popularity_account(conn(), PopularitySource::apple_ads, "Ads", "r2",
                                           std::nullopt, at_ms(2)));
    VQ_ASSERT_OK(delete_popularity_account(conn(), PopularitySource::apple_ads));
    VQ_ASSERT_OK(delete_popularity_account(conn(), PopularitySource::google_ads_planner));
    const auto left = VQ_ASSERT_OK(list_popularity_accounts(conn()));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].source, PopularitySource::imported);
}

TEST_F(PopularityAccounts, ListInIdOrderAndBadSourceFailsIt) {
    VQ_ASSERT_OK(upsert_popularity_account(conn(), PopularitySource::imported, "File", "r1",
                                           std::nullopt, at_ms(1)));
    VQ_ASSERT_OK(upsert_popularity_account(conn(), PopularitySource::apple_ads, "Ads", "r2",
                                           std::nullopt, at_ms(2)));
    const auto all = VQ_ASSERT_OK(list_popularity_accounts(conn()));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].source, PopularitySource::imported);
    EXPECT_EQ(all[1].source, PopularitySource::apple_ads);

    ASSERT_TRUE(
        conn().execute_batch("PRAGMA ignore_check_constraints = ON;"
                             "UPDATE popularity_accounts SET source = 'bing' WHERE id = 1;"
                             "PRAGMA ignore_check_constraints = OFF"));
    EXPECT_EQ(error_text(list_popularity_accounts(conn())),
              "database error: conversion error from type TEXT at index 8: unknown popularity "
              "source 'bing'");
}

}  // namespace
}  // namespace vorlaquin::storage
