// The repositories that keep one opaque JSON document per project (creative drafts, product pages,
// pricing plans) and the pricing run history.
#include <gtest/gtest.h>

#include "repo_fixture_history.hpp"
#include "vorlaquin/base/json.hpp"
#include "vorlaquin/storage/creative_drafts.hpp"
#include "vorlaquin/storage/pricing.hpp"
#include "vorlaquin/storage/product_pages.hpp"
#include "vorlaquin/testkit/nested_json.hpp"

namespace vorlaquin::storage {
namespace {

using testing::error_text;

using testing::at_ms;

class JsonDocuments : public testing::HistoryRepoTest {};

struct DocumentRepo {
    const char* table;
    Status (*save)(Connection&, std::int64_t, const Json&, UtcTime);
    StorageResult<std::optional<Json>> (*read)(Connection&, std::int64_t);
};

StorageResult<std::optional<Json>> read_pages_parsed(Connection& conn, std::int64_t project) {
    auto text = VQ_TRY(read_product_pages(conn, project));
    if (!text) return std::optional<Json>{};
    return std::optional<Json>{Json::parse(*text)};
}

const DocumentRepo repos[] = {
    {"creative_drafts", upsert_creative_draft, read_creative_draft},
    {"product_pages", save_product_pages, read_pages_parsed},
    {"pricing_plans", upsert_pricing_plan, read_pricing_plan},
};

TEST_F(JsonDocuments, LastSaveWinsOneRowPerProject) {
    const Json first = {{"a", 1}};
    const Json second = {{"pages", Json::array({"x", 2.5, nullptr})}, {"b", "\u00e9"}};
    for (const auto& repo : repos) {
        SCOPED_TRACE(repo.table);
        EXPECT_EQ(VQ_ASSERT_OK(repo.read(conn(), 1)), std::nullopt);
        VQ_ASSERT_OK(repo.save(conn(), 1, first, at_ms(1)));
        VQ_ASSERT_OK(repo.save(conn(), 1, second, at_ms(2)));
        EXPECT_EQ(VQ_ASSERT_OK(repo.read(conn(), 1)), second);
        const std::string table = repo.table;
        EXPECT_EQ(count("SELECT COUNT(*) FROM " + table), 1);
        EXPECT_EQ(count("SELECT updated_at FROM " + table), 2);
        auto orphan = repo.save(conn(), 99, first, at_ms(1));
        ASSERT_FALSE(orphan);
        EXPECT_TRUE(orphan.error().is_constraint_violation());
    }
    EXPECT_EQ(VQ_ASSERT_OK(read_product_pages(conn(), 1)), to_compact_json(second));
}

TEST_F(JsonDocuments, DocumentsGoWithTheProjectAndBadTextFailsTheRead) {
    VQ_ASSERT_OK(upsert_creative_draft(conn(), 2, Json::object(), at_ms(1)));
    VQ_ASSERT_OK(execute(conn(), "DELETE FROM projects WHERE id = 2"));
    EXPECT_EQ(VQ_ASSERT_OK(read_creative_draft(conn(), 2)), std::nullopt);

    ASSERT_TRUE(conn().execute_batch(
        "INSERT INTO creative_drafts VALUES (1, '{oops', 0);"
        "INSERT INTO pricing_plans VALUES (1, 'not json', 0);"
        "INSERT INTO pricing_runs (project_id, report, created_at) VALUES (1, '[', 0)"));
    EXPECT_FALSE(read_creative_draft(conn(), 1));
    EXPECT_FALSE(read_pricing_plan(conn(), 1));
    auto run = read_latest_pricing_run(conn(), 1);
    ASSERT_FALSE(run);
    EXPECT_NE(run.error().message().find("conversion error from type TEXT at index 1"),
              std::string::npos);
}

// A stored document nested past the limit of outside JSON fails its read like any unreadable
// text; one at the limit reads.
TEST_F(JsonDocuments, DocumentsNestedPastTheLimitFailTheRead) {
    for (const std::size_t depth : {256u, 257u, 100000u}) {
        SCOPED_TRACE(depth);
        VQ_ASSERT_OK(execute(conn(), "INSERT OR REPLACE INTO creative_drafts VALUES (1, ?1, 0)",
                             vorlaquin::testkit::nested_json(depth, true)));
        const auto read = read_creative_draft(conn(), 1);
        if (depth <= 256) {
            EXPECT_TRUE(read.has_value()) << error_text(read);
        } else {
            EXPECT_EQ(error_text(read),
                      "database error: conversion error from type TEXT at index 0: JSON nesting "
                      "is deeper than 256 levels");
        }
    }
}

TEST_F(JsonDocuments, PricingKeepsTheTwentyNewestRuns) {
    EXPECT_EQ(VQ_ASSERT_OK(read_latest_pricing_run(conn(), 1)), std::nullopt);
    std::vector<std::int64_t> ids;
    // Run i is created at i / 2 seconds, so pairs share a time and the higher id is newer.
    for (int i = 0; i < 21; ++i) {
        ids.push_back(
            VQ_ASSERT_OK(insert_pricing_run(conn(), 1, Json{{"run", i}}, at_ms(i / 2 * 1000))));
    }
    VQ_ASSERT_OK(insert_pricing_run(conn(), 2, Json{{"run", "other"}}, at_ms(0)));
    EXPECT_EQ(count("SELECT COUNT(*) FROM pricing_runs WHERE project_id = 1"), 20);
    EXPECT_EQ(count("SELECT MIN(id) FROM pricing_runs WHERE project_id = 1"), ids[1]);
    EXPECT_EQ(count("SELECT COUNT(*) FROM pricing_runs WHERE project_id = 2"), 1);
    EXPECT_EQ(VQ_ASSERT_OK(read_latest_pricing_run(conn(), 1)),
              (PricingRunRow{ids[20], R"({"run":20})", at_ms(10000)}));

    VQ_ASSERT_OK(insert_pricing_run(conn(), 2, Json{{"run", "tie"}}, at_ms(0)));
    EXPECT_EQ(VQ_ASSERT_OK(read_latest_pricing_run(conn(), 2))->report, R"({"run":"tie"})");
}

}  // namespace
}  // namespace vorlaquin::storage
