#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "repo_fixture_board.hpp"
#include "vorlaquin/storage/audit_runs.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::storage {
namespace {

using testing::at_ms;
using testing::error_text;
using AuditRuns = testing::MarketDb;

TEST_F(AuditRuns, RestartOverAFailedRunKeepsOnlyTheSummary) {
    VQ_ASSERT_OK(start_audit_run(conn(), 1, 7, {{"depth", 2}}, {"us", "de"}, at_ms(100)));
    ASSERT_TRUE(conn().execute_batch(
        "UPDATE audit_runs SET summary = '{\"total\": 61}', phase = 'scoring'"));
    VQ_ASSERT_OK(
        finish_audit_run(conn(), 1, AuditRunStatus::failed, "store timed out", at_ms(150)));
    auto run = VQ_ASSERT_OK(read_audit_run(conn(), 1));
    ASSERT_TRUE(run);
    EXPECT_EQ(run->status, AuditRunStatus::failed);
    EXPECT_EQ(run->error, "store timed out");
    EXPECT_EQ(run->finished_at, at_ms(150));

    VQ_ASSERT_OK(start_audit_run(conn(), 1, std::nullopt, {{"depth", 3}}, {"gb"}, at_ms(200)));
    run = VQ_ASSERT_OK(read_audit_run(conn(), 1));
    EXPECT_EQ(*run, (AuditRunRow{.project_id = 1,
                                 .job_id = std::nullopt,
                                 .options = R"({"depth":3})",
                                 .status = AuditRunStatus::running,
                                 .phase = "start",
                                 .countries = {"gb"},
                                 .summary = R"({"total":61})",
                                 .error = std::nullopt,
                                 .started_at = at_ms(200),
                                 .finished_at = std::nullopt}));
}

TEST_F(AuditRuns, FinishWithoutARunAndUnknownStatusWords) {
    VQ_ASSERT_OK(finish_audit_run(conn(), 2, AuditRunStatus::done, std::nullopt, at_ms(1)));
    EXPECT_EQ(VQ_ASSERT_OK(read_audit_run(conn(), 2)), std::nullopt);

    const struct {
        std::string word;
        AuditRunStatus status;
    } cases[] = {{"running", AuditRunStatus::running}, {"done", AuditRunStatus::done},
                 {"stopped", AuditRunStatus::stopped}, {"failed", AuditRunStatus::failed},
                 {"paused", AuditRunStatus::failed},   {"", AuditRunStatus::failed}};
    VQ_ASSERT_OK(start_audit_run(conn(), 1, 1, nlohmann::json::object(), {}, at_ms(1)));
    for (const auto& c : cases) {
        ASSERT_TRUE(
            conn().execute_batch("PRAGMA ignore_check_constraints = ON;"
                                 "UPDATE audit_runs SET status = '" +
                                 c.word +
                                 "';"
                                 "PRAGMA ignore_check_constraints = OFF"));
        EXPECT_EQ(VQ_ASSERT_OK(read_audit_run(conn(), 1))->status, c.status) << c.word;
    }
}

TEST_F(AuditRuns, StoredTextThatIsNotJsonFailsTheRead) {
    VQ_ASSERT_OK(start_audit_run(conn(), 1, 1, nlohmann::json::object(), {"us"}, at_ms(1)));
    const struct {
        const char* update;
        const char* index;
    } cases[] = {{"options = 'not json'", "at index 2"},
                 {"countries = '{\"us\": 1}'", "at index 5"},
                 {"summary = '{'", "at index 6"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(conn().execute_batch(
            "UPDATE audit_runs SET options = '{}', countries = '[]', summary = NULL;"
            "UPDATE audit_runs SET " +
            std::string(c.update)));
        const auto text = error_text(read_audit_run(conn(), 1));
        EXPECT_NE(
            text.find("database error: conversion error from type TEXT " + std::string(c.index)),
            std::string::npos)
            << text;
    }
    ASSERT_TRUE(conn().execute_batch(
        "INSERT INTO audit_countries VALUES (1, 'us', 5, '{\"a\":1}', NULL, NULL, 6),"
        "(1, 'de', 5, NULL, 'oops', 'failed', 7)"));
    EXPECT_NE(error_text(list_audit_countries(conn(), 1)).find("at index 3"), std::string::npos);
}

TEST_F(AuditRuns, CountriesDismissalsAndHandAddedCompetitors) {
    ASSERT_TRUE(conn().execute_batch(R"sql(
INSERT INTO audit_countries VALUES (1, 'us', 5, '{"a":1}', NULL, NULL, 6),
                                   (1, 'de', 5, NULL, '[1]', 'no ai', 7);
INSERT INTO audit_dismissed VALUES (1, 'b', 'B', NULL, 10), (1, 'a', 'A', 'https://i', 10),
                                   (1, 'c', 'C', NULL, 20), (2, 'z', 'Z', NULL, 30);
INSERT INTO audit_manual_competitors VALUES (1, 'y', '{"id":"y"}', 5), (1, 'x', '{"id":"x"}', 5),
                                            (1, 'w', '{"id":"w"}', 9);
)sql"));
    EXPECT_EQ(VQ_ASSERT_OK(list_audit_countries(conn(), 1)),
              (std::vector<AuditCountryRow>{
                  {"de", at_ms(5), std::nullopt, "[1]", "no ai", at_ms(7)},
                  {"us", at_ms(5), R"({"a":1})", std::nullopt, std::nullopt, at_ms(6)}}));

    std::vector<std::string> ids;
    for (const auto& d : VQ_ASSERT_OK(list_audit_dismissed(conn(), 1))) ids.push_back(d.app_id);
    EXPECT_EQ(ids, (std::vector<std::string>{"c", "a", "b"}));
    ids.clear();
    for (const auto& m : VQ_ASSERT_OK(list_audit_manual_competitors(conn(), 1))) {
        ids.push_back(m.app_id);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"x", "y", "w"}));

    EXPECT_TRUE(VQ_ASSERT_OK(delete_audit_dismissal(conn(), 1, "a")));
    EXPECT_FALSE(VQ_ASSERT_OK(delete_audit_dismissal(conn(), 1, "a")));
    EXPECT_FALSE(VQ_ASSERT_OK(delete_audit_dismissal(conn(), 1, "z")));  // another project's
    EXPECT_TRUE(VQ_ASSERT_OK(delete_audit_manual_competitor(conn(), 1, "x")));
    EXPECT_FALSE(VQ_ASSERT_OK(delete_audit_manual_competitor(conn(), 1, "x")));
}

TEST_F(AuditRuns, UnknownProjectAndProjectDeletion) {
    const auto orphan = start_audit_run(conn(), 999, 1, nlohmann::json::object(), {}, at_ms(1));
    ASSERT_FALSE(orphan);
    EXPECT_TRUE(orphan.error().is_constraint_violation());

    VQ_ASSERT_OK(start_audit_run(conn(), 1, 1, nlohmann::json::object(), {}, at_ms(1)));
    ASSERT_TRUE(
        conn().execute_batch("INSERT INTO audit_countries VALUES (1, 'us', 5, NULL, NULL, NULL, 6);"
                             "INSERT INTO audit_dismissed VALUES (1, 'a', 'A', NULL, 10);"
                             "INSERT INTO audit_manual_competitors VALUES (1, 'x', '{}', 5);"));
    VQ_ASSERT_OK(delete_project(conn(), 1));
    EXPECT_EQ(VQ_ASSERT_OK(read_audit_run(conn(), 1)), std::nullopt);
    EXPECT_TRUE(VQ_ASSERT_OK(list_audit_countries(conn(), 1)).empty());
    EXPECT_TRUE(VQ_ASSERT_OK(list_audit_dismissed(conn(), 1)).empty());
    EXPECT_TRUE(VQ_ASSERT_OK(list_audit_manual_competitors(conn(), 1)).empty());
}

}  // namespace
}  // namespace vorlaquin::storage
