#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "summary_fixtures.hpp"
#include "vorlaquin/mcp/summaries.hpp"
#include "vorlaquin/rules/markets.hpp"

namespace vorlaquin::mcp {
namespace {

using TermJson = nlohmann::json;

TermJson term_fixture(int history_points, int results) {
    engine::TermDetail detail;
    detail.project_id = "1";
    detail.keyword_id = "7";
    detail.label = "notes";
    detail.market = rules::find_market(Store::apple, "de");
    detail.cell.phrase = "notizen";
    detail.cell.rank = 3;
    detail.cell.estimate.volume = 40;
    for (int i = 0; i < history_points; ++i) {
        engine::RankPoint point;
        point.day = "2026-01-" + std::to_string(10 + i);
        point.rank = static_cast<std::uint32_t>(i + 1);
        point.unsure = i == history_points - 1;
        detail.cell.history.push_back(point);
    }
    for (int i = 0; i < results; ++i) {
        engine::TermResult result;
        result.position = static_cast<std::uint32_t>(i + 1);
        result.app.store = Store::apple;
        result.app.id = std::to_string(100 + i);
        result.app.name = "App";
        result.app.subtitle = std::string(130, 's');
        result.is_mine = i == 0;
        result.matches = {{engine::MatchField::title, 0, 5}, {engine::MatchField::subtitle, 0, 5}};
        detail.top.push_back(result);
    }
    return fixtures::written([&](engine::FieldSink& s) { write_term_detail(s, detail); });
}

TEST(TermSummaryTest, HistoryTopAppsAndCurrentCell) {
    const TermJson summary = summarize_term(term_fixture(45, 3), 30, 10);
    EXPECT_EQ(summary.at("historyTotal"), 45);
    ASSERT_EQ(summary.at("history").size(), 30U);
    EXPECT_EQ(summary.at("history")[0].at("day"), "2026-01-25");
    EXPECT_EQ(summary.at("history").back().at("unsure"), true);
    EXPECT_FALSE(summary.at("history")[0].contains("unsure"));
    ASSERT_EQ(summary.at("topApps").size(), 3U);
    const TermJson& first = summary.at("topApps")[0];
    EXPECT_EQ(first.at("subtitle"), std::string(120, 's') + "\u2026 [130 chars total]");
    EXPECT_EQ(first.at("isMine"), true);
    EXPECT_FALSE(summary.at("topApps")[1].contains("isMine"));
    EXPECT_FALSE(first.contains("url"));
    EXPECT_EQ(first.at("matchesIn"), TermJson::array({"title", "subtitle"}));
    EXPECT_EQ(first.at("position"), 1);
    EXPECT_EQ(summary.at("now").at("phrase"), "notizen");
    EXPECT_EQ(summary.at("market").at("country"), "de");
    EXPECT_TRUE(summary.at("market").contains("language"));
    EXPECT_EQ(summary.at("estimateOrigin"), "not recorded");
    EXPECT_EQ(summary.at("legend"), std::string(board_legend()));

    const TermJson none = summarize_term(term_fixture(45, 3), 0, 0);
    EXPECT_TRUE(none.at("history").empty());
    EXPECT_EQ(none.at("historyTotal"), 45);
    EXPECT_TRUE(none.at("topApps").empty());
    EXPECT_EQ(summarize_term(term_fixture(10, 0), 30, 10).at("history").size(), 10U);
}

TEST(TermSummaryTest, LooseEntriesAndOrigins) {
    const TermJson term = TermJson::parse(R"({
        "cell": {"estimate": {"volume": null, "difficulty": null}},
        "top": [{"app": {"subtitle": "short", "storeUrl": "https://x"}, "isMine": false,
                 "matches": [{"field": "title"}, "x", {"other": 1}, {"field": "subtitle"}]},
                {"matches": [{"other": 1}]}]})");
    const TermJson summary = summarize_term(term, 30, 10);
    EXPECT_TRUE(summary.at("estimateOrigin").is_null());
    EXPECT_EQ(summary.at("topApps")[0].at("matchesIn"), TermJson::array({"title", "subtitle"}));
    EXPECT_EQ(summary.at("topApps")[0].at("subtitle"), "short");
    EXPECT_FALSE(summary.at("topApps")[0].contains("isMine"));
    EXPECT_FALSE(summary.at("topApps")[1].contains("matchesIn"));
    const TermJson with_provenance =
        summarize_term({{"provenance", {{"formula", "v2"}, {"bundle", nullptr}}}}, 30, 10);
    EXPECT_EQ(with_provenance.at("estimateOrigin"), (TermJson{{"formula", "v2"}}));

    const TermJson odd = summarize_term(42, 30, 10);
    EXPECT_EQ(odd.at("label"), "");
    EXPECT_EQ(odd.at("market"), TermJson::object());
    EXPECT_EQ(odd.at("now"), TermJson::object());
    EXPECT_EQ(odd.at("history"), TermJson::array());
    EXPECT_EQ(odd.at("historyTotal"), 0);
    EXPECT_EQ(odd.at("topApps"), TermJson::array());
}

}  // namespace
}  // namespace vorlaquin::mcp
