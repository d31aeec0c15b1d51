#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "vorlaquin/mcp/json_shape.hpp"

namespace vorlaquin::mcp {
namespace {

using nlohmann::json;

TEST(JobsSummary, ProgressOnlyWithAWholePositiveTotal) {
    struct Case {
        std::string job;
        std::optional<std::string> progress;
    };
    const Case cases[] = {
        {R"({"done":4,"total":10})", "4/10"},   {R"({"total":10})", "0/10"},
        {R"({"done":-1,"total":10})", "0/10"},  {R"({"done":2.5,"total":10})", "0/10"},
        {R"({"done":4.0,"total":10})", "0/10"}, {R"({"done":12,"total":10})", "12/10"},
        {R"({"done":1,"total":0})", std::nullopt},  {R"({"done":1,"total":2.5})", std::nullopt},
        {R"({"done":1,"total":10.0})", std::nullopt}, {R"({"done":1,"total":-3})", std::nullopt},
        {R"({"done":1,"total":"10"})", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto summary = summarize_job(json::parse(c.job));
        if (c.progress) {
            EXPECT_EQ(summary.value("progress", ""), *c.progress) << c.job;
        } else {
            EXPECT_FALSE(summary.contains("progress")) << c.job;
        }
        EXPECT_FALSE(summary.contains("done"));
    }
}

TEST(JobsSummary, CopiesPresentMembersAndDropsNulls) {
    const auto summary = summarize_job(json::parse(
        R"({"id":"j1","kind":"check","label":"","error":null,"status":"running","extra":1,"aiPause":{"resumesAt":"t"}})"));
    EXPECT_EQ(summary, json::parse(R"({"aiPause":{"resumesAt":"t"},"id":"j1","kind":"check","label":"","status":"running"})"));
}

TEST(JobsActive, KeepsQueuedAndRunningOfTheProject) {
    EXPECT_EQ(active_jobs(json("x"), std::nullopt), json::array());
    const auto jobs = json::parse(R"([
        {"id":"a","status":"queued","projectId":"7"},
        {"id":"b","status":"running","projectId":7},
        {"id":"c","status":"done","projectId":"7"},
        {"id":"d","status":"failed"},
        {"id":"e","status":"Running","projectId":"7"},
        {"id":"f","status":"running"},
        "not a job"
    ])");
    auto ids = [](const json& list) {
        std::vector<std::string> out;
        for (const auto& j : list) out.push_back(j["id"]);
        return out;
    };
    EXPECT_EQ(ids(active_jobs(jobs, std::nullopt)), (std::vector<std::string>{"a", "b", "f"}));
    EXPECT_EQ(ids(active_jobs(jobs, std::string("7"))), (std::vector<std::string>{"a"}));
}

}  // namespace
}  // namespace vorlaquin::mcp
