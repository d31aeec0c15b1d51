#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "summary_fixtures.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/mcp/summaries.hpp"

namespace vorlaquin::mcp {
namespace {

using OverviewJson = nlohmann::json;

engine::Snapshot overview_snapshot() {
    engine::Snapshot snapshot;
    engine::ProjectSummary apple;
    apple.id = "1";
    apple.name = "Notes";
    apple.store = Store::apple;
    apple.keyword_count = 12;
    apple.unchecked_phrases = 3;
    apple.markets = {"us"};
    apple.main_market = "us";
    engine::ProjectSummary google = apple;
    google.id = "2";
    google.store = Store::google;
    snapshot.projects = {apple, google};
    snapshot.folders = {{"f1", "Work", 0}};
    const std::pair<engine::JobStatus, int> jobs[] = {
        {engine::JobStatus::done, 1},    {engine::JobStatus::failed, 2},
        {engine::JobStatus::stopped, 3}, {engine::JobStatus::done, 4},
        {engine::JobStatus::done, 5},    {engine::JobStatus::done, 6},
        {engine::JobStatus::done, 7},    {engine::JobStatus::running, 0},
        {engine::JobStatus::queued, 0},
    };
    std::int64_t id = 0;
    for (const auto& [status, minute] : jobs) {
        engine::Job job;
        job.id = ++id;
        job.status = status;
        job.project_id = 1;
        if (minute > 0) job.finished_at = from_unix_ms(std::int64_t{minute} * 60'000);
        if (status == engine::JobStatus::running) job.total = 4;
        snapshot.jobs.push_back(job);
    }
    return snapshot;
}

TEST(OverviewSummaryTest, ProjectsJobsAndSettingsFromTheSnapshot) {
    const OverviewJson snapshot =
        fixtures::written([&](engine::FieldSink& s) { write_snapshot(s, overview_snapshot()); });
    const OverviewJson alerts =
        OverviewJson::parse(R"([{"read": false}, {"read": true}, {"id": 3}])");
    const OverviewJson summary = summarize_overview(snapshot, &alerts, {});
    ASSERT_EQ(summary.at("projects").size(), 2U);
    const OverviewJson& project = summary.at("projects")[0];
    EXPECT_EQ(project.at("keywords"), 12);
    EXPECT_EQ(project.at("neverChecked"), 3);
    EXPECT_FALSE(project.contains("keywordCount"));
    EXPECT_FALSE(project.contains("uncheckedPhrases"));
    EXPECT_EQ(summary.at("folders"), OverviewJson::parse(R"([{"id": "f1", "name": "Work"}])"));
    ASSERT_EQ(summary.at("activeJobs").size(), 2U);
    EXPECT_EQ(summary.at("activeJobs")[0].at("progress"), "0/4");
    // Seven finished jobs: the five latest, newest first.
    std::vector<std::string> recent;
    for (const OverviewJson& job : summary.at("recentJobs")) recent.push_back(job.at("id"));
    EXPECT_EQ(recent, (std::vector<std::string>{"7", "6", "5", "4", "3"}));
    EXPECT_EQ(summary.at("unreadRankAlerts"), 1);
    for (const auto& [key, value] : summary.at("settings").items()) {
        EXPECT_TRUE(key == "metricDriver" || key == "cellDisplay" || key == "aiProvider" ||
                    key == "aiModel" || key == "checkSchedule" || key == "checkHour" ||
                    key == "checkSpeed" || key == "defaultMarkets")
            << key;
    }

    OverviewFilter apple_only;
    apple_only.store = "apple";
    const OverviewJson filtered = summarize_overview(snapshot, nullptr, apple_only);
    ASSERT_EQ(filtered.at("projects").size(), 1U);
    EXPECT_EQ(filtered.at("projects")[0].at("id"), "1");
    EXPECT_FALSE(filtered.contains("unreadRankAlerts"));
}

TEST(OverviewSummaryTest, OddInputStillGivesEveryList) {
    for (const OverviewJson& snapshot : {OverviewJson(), OverviewJson::object(), OverviewJson(5)}) {
        const OverviewJson empty_alerts = OverviewJson::array();
        EXPECT_EQ(summarize_overview(snapshot, &empty_alerts, {}),
                  OverviewJson::parse(
                      R"({"activeJobs": [], "folders": [], "projects": [], "recentJobs": [],
                                          "settings": {}, "unreadRankAlerts": 0})"));
    }
    const OverviewJson snapshot = OverviewJson::parse(R"({
        "projects": [7, {"id": "a", "store": 1}, {"id": "b"}],
        "jobs": [{"id": "x", "status": "done"}, {"id": "c", "status": "cancelled", "finishedAt": "9"},
                 {"id": "y", "status": "done", "finishedAt": "2"}, {"id": "z", "status": "failed", "finishedAt": "2"}],
        "settings": {"theme": "dark", "checkHour": 6}})");
    const OverviewJson summary = summarize_overview(snapshot, nullptr, {});
    EXPECT_EQ(summary.at("projects"),
              OverviewJson::parse(R"([{}, {"id": "a", "store": 1}, {"id": "b"}])"));
    std::vector<std::string> recent;
    for (const OverviewJson& job : summary.at("recentJobs")) recent.push_back(job.at("id"));
    EXPECT_EQ(recent, (std::vector<std::string>{"y", "z", "x"}));
    EXPECT_EQ(summary.at("settings"), (OverviewJson{{"checkHour", 6}}));
    OverviewFilter apple_only;
    apple_only.store = "apple";
    EXPECT_TRUE(filter_overview_projects(snapshot.at("projects"), apple_only).empty());
}

}  // namespace
}  // namespace vorlaquin::mcp
