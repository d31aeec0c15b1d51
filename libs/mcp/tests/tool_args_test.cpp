#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "vorlaquin/mcp/json_shape.hpp"
#include "vorlaquin/mcp/tool_args.hpp"

namespace vorlaquin::mcp {
namespace {

using ArgsJson = nlohmann::json;

TEST(ToolArgsTest, TruncateCountsCharactersNotBytes) {
    const std::string accented = "caf\u00e9 cr\u00e8mes";  // 11 characters, 13 bytes
    ASSERT_EQ(accented.size(), 13U);
    struct Case {
        std::string text;
        std::size_t limit;
        std::string expected;
    };
    const std::vector<Case> cases{
        {accented, 11, accented},
        {accented, 5, "caf\u00e9 \u2026 [11 chars total]"},
        {"", 0, ""},
        {"abc", 0, "\u2026 [3 chars total]"},
        {"\U0001F600\u65E5\u672C", 2, "\U0001F600\u65E5\u2026 [3 chars total]"},
    };
    for (const Case& c : cases) EXPECT_EQ(truncate_text(c.text, c.limit), c.expected) << c.text;
    EXPECT_EQ(first_chars(std::string(200, 'a'), 200), std::string(200, 'a'));
    EXPECT_EQ(first_chars("\u00e9\u00e9\u00e9", 2), "\u00e9\u00e9");
    EXPECT_EQ(first_chars("abc", 0), "");
}

TEST(ToolArgsTest, FoldLowerCasesOnlyMarketCodes) {
    const ArgsJson folded = normalize_arguments(ArgsJson::parse(
        R"({"market": "US", "markets": ["DE", 5, "Fr"], "note": "KEEP", "country": "\u00c9S"})"));
    EXPECT_EQ(
        folded,
        ArgsJson::parse(
            R"({"market": "us", "markets": ["de", 5, "fr"], "note": "KEEP", "country": "\u00e9s"})"));
    EXPECT_EQ(normalize_arguments(nullptr), ArgsJson::object());
    EXPECT_EQ(fold_market_arg("market", 7).second, 7);
    EXPECT_EQ(fold_market_arg("nested", {{"market", "US"}}).second, (ArgsJson{{"market", "US"}}));
}

TEST(ToolArgsTest, JobsWaitDone) {
    const ArgsJson jobs = ArgsJson::parse(R"([
        {"id": "old", "status": "done"}, {"id": "run", "status": "running"},
        {"id": "f", "status": "failed"}, {"id": "s", "status": "stopped"}, {"id": "odd", "status": 3}])");
    const std::set<std::string> before{"old"};
    struct Case {
        ArgsJson jobs;
        std::optional<std::string> job_id;
        std::set<std::string> finished_before;
        bool done;
    };
    const std::vector<Case> cases{
        {jobs, "missing", {}, true},
        {jobs, "run", {}, false},
        {jobs, "f", {}, true},
        {jobs, "s", {}, true},
        {ArgsJson::parse(
             R"([{"id": "old", "status": "done"}, {"id": "run", "status": "running"}])"),
         std::nullopt, before, false},
        {jobs, std::nullopt, {"old", "f"}, true},  // "stopped" finished during the wait
        {jobs, std::nullopt, {"old", "f", "s"}, false},
        {ArgsJson::parse(R"([{"id": "x"}, {"id": "y", "status": 1}])"), std::nullopt, {}, true},
        {ArgsJson::parse(R"([{"status": "running"}, {"status": "done"}])"),
         std::nullopt,
         {"x"},
         true},
        {nullptr, std::nullopt, {}, true},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(jobs_wait_done(cases[i].jobs, cases[i].job_id, cases[i].finished_before),
                  cases[i].done)
            << "case " << i;
    }
}

TEST(ToolArgsTest, ArgumentAndJobReaders) {
    EXPECT_EQ(required_str_arg({{"projectId", "p"}}, "projectId").value(), "p");
    const auto refused = required_str_arg({{"projectId", 7}}, "projectId");
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().kind, BridgeError::Kind::invalid_input);
    EXPECT_EQ(refused.error().text, "missing \"projectId\"");
    EXPECT_EQ(required_str_arg(nullptr, "x").error().text, "missing \"x\"");
    EXPECT_EQ(uint_arg_or({{"limit", 3}}, "limit", 50), 3U);
    for (const ArgsJson& bad : {ArgsJson{{"limit", -3}}, ArgsJson{{"limit", 2.5}},
                                ArgsJson{{"limit", "3"}}, ArgsJson::array()}) {
        EXPECT_EQ(uint_arg_or(bad, "limit", 50), 50U) << bad.dump();
    }
    EXPECT_TRUE(job_is_finished({{"status", "stopped"}}));
    EXPECT_FALSE(job_is_finished({{"status", "Done"}}));
    EXPECT_FALSE(job_is_finished({{"id", "x"}}));
    EXPECT_EQ(job_id_text({{"id", 4}}), "");
    ArgsJson trend = ArgsJson::array();
    for (int i = 0; i < 15; ++i) trend.push_back(i);
    EXPECT_EQ(thin_trend({{"trend", trend}, {"x", 1}}),
              (ArgsJson{{"trend", {0, 7, 14}}, {"x", 1}}));
    EXPECT_EQ(thin_trend(ArgsJson::array({1})), ArgsJson::array({1}));
}

TEST(ToolArgsTest, JobSummariesAndNullStripping) {
    const ArgsJson job = ArgsJson::parse(
        R"({"id": "j", "kind": "check", "projectId": "p", "status": "running", "done": 2, "total": 5, "error": null, "extra": 1})");
    EXPECT_EQ(
        summarize_job(job),
        ArgsJson::parse(
            R"({"id": "j", "kind": "check", "projectId": "p", "status": "running", "progress": "2/5"})"));
    EXPECT_FALSE(summarize_job({{"total", 0}}).contains("progress"));
    EXPECT_EQ(summarize_job({{"done", -1}, {"total", 3}}).at("progress"), "0/3");
    const ArgsJson jobs = ArgsJson::array({job,
                                           {{"id", "q"}, {"status", "queued"}, {"projectId", "o"}},
                                           {{"id", "d"}, {"status", "done"}}});
    EXPECT_EQ(active_jobs(jobs, std::nullopt).size(), 2U);
    EXPECT_EQ(active_jobs(jobs, std::string("o")).at(0).at("id"), "q");
    EXPECT_EQ(active_jobs(nullptr, std::nullopt), ArgsJson::array());
    EXPECT_EQ(strip_nulls(ArgsJson::parse(
                  R"({"a": null, "b": [null, {"c": null, "d": 1}], "e": {"f": null}})")),
              ArgsJson::parse(R"({"b": [null, {"d": 1}], "e": {}})"));
    for (const ArgsJson& plain : {ArgsJson(), ArgsJson(0), ArgsJson(""), ArgsJson::array()}) {
        EXPECT_EQ(strip_nulls(plain), plain);
    }
    EXPECT_EQ(round1(7.25), 7.3);
    EXPECT_EQ(round1(-7.25), -7.3);
    EXPECT_EQ(round1(3), 3.0);
    EXPECT_TRUE(round1("x").is_null());
}

}  // namespace
}  // namespace vorlaquin::mcp
