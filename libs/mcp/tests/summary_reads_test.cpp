#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "summary_fixtures.hpp"
#include "vorlaquin/mcp/json_shape.hpp"
#include "vorlaquin/mcp/summaries.hpp"

namespace vorlaquin::mcp {
namespace {

using ReadsJson = nlohmann::json;

TEST(MarketsSummaryTest, WrittenMarketListGivesEveryMarket) {
    const ReadsJson markets = fixtures::written(
        [](engine::FieldSink& s) { engine::write_market_list(s, Store::google); });
    const ReadsJson summary = strip_nulls(summarize_markets(markets, false));
    EXPECT_EQ(summary.at("count"), markets.size());
    EXPECT_EQ(summary.at("markets").size(), markets.size());
    ASSERT_FALSE(summary.at("markets").empty());
    EXPECT_TRUE(summary.at("markets")[0].contains("country"));
    const ReadsJson featured = summarize_markets(markets, true);
    EXPECT_LE(featured.at("count"), summary.at("count"));
    // Filtering leaves every shown market's share as it was.
    for (const ReadsJson& shown : featured.at("markets")) {
        for (const ReadsJson& all : summary.at("markets")) {
            if (all.at("country") == shown.at("country") && shown.contains("size")) {
                EXPECT_EQ(strip_nulls(shown).at("size"), all.at("size"));
            }
        }
    }
}

TEST(MarketsSummaryTest, SizesRoundToTenthsAndSharesCountFeaturedMarkets) {
    const ReadsJson markets = ReadsJson::parse(R"([
        {"country": "us", "potential": 7.25, "featured": true, "smartphoneUsersM": 120, "platformSharePct": 25,
         "populationM": 330},
        {"country": "de", "potential": 10, "featured": true, "smartphoneUsersM": 40, "platformSharePct": 25},
        {"country": "fr", "featured": false, "smartphoneUsersM": 100, "platformSharePct": 25.04,
         "gdpPppPerCapita": 65432},
        {"country": "it", "populationM": 59}])");
    const ReadsJson summary = strip_nulls(summarize_markets(markets, false));
    const ReadsJson& us = summary.at("markets")[0];
    EXPECT_EQ(us.at("potential"), 7.3);
    EXPECT_EQ(us.at("size").at("populationM"), 330.0);
    EXPECT_EQ(us.at("size").at("sharePct"), 75.0);
    const ReadsJson& de = summary.at("markets")[1];
    EXPECT_TRUE(de.at("potential").is_number_float());
    EXPECT_EQ(de.at("potential"), 10.0);
    EXPECT_EQ(de.at("size").at("sharePct"), 25.0);
    EXPECT_FALSE(de.at("size").contains("gdpPppK"));  // no GDP figure: none, not 0.0
    const ReadsJson& fr = summary.at("markets")[2];
    EXPECT_EQ(fr.at("size").at("platformUsersM"), 25.0);
    EXPECT_EQ(fr.at("size").at("platformSharePct"), 25.0);
    EXPECT_EQ(fr.at("size").at("gdpPppK"), 65.4);
    EXPECT_FALSE(fr.at("size").contains("sharePct"));
    EXPECT_FALSE(summary.at("markets")[3].contains("size"));
    EXPECT_FALSE(summary.at("markets")[3].contains("potential"));
    const ReadsJson featured = strip_nulls(summarize_markets(markets, true));
    EXPECT_EQ(featured.at("count"), 2);
    EXPECT_EQ(featured.at("markets")[0].at("size").at("sharePct"), 75.0);
    EXPECT_EQ(summarize_markets(nullptr, false).at("count"), 0);
}

TEST(AiStatusSummaryTest, ModelsCappedAndFirstOpenStep) {
    ReadsJson models = ReadsJson::array();
    for (int i = 0; i < 30; ++i) models.push_back("m" + std::to_string(i));
    const ReadsJson statuses = ReadsJson::array(
        {{{"id", "codex"},
          {"ready", false},
          {"models", models},
          {"steps",
           ReadsJson::parse(
               R"([{"done": true, "title": "a"}, {"done": false, "title": "b", "command": "login"},
                                         {"done": false, "title": "c"}])")}},
         {{"id", "ollama"},
          {"models", ReadsJson::array()},
          {"steps", ReadsJson::parse(R"([{"title": "x"}, {"done": true}])")}}});
    const ReadsJson summary = summarize_ai_status(statuses);
    const ReadsJson& codex = summary.at("providers")[0];
    EXPECT_EQ(codex.at("models").size(), 12U);
    EXPECT_EQ(codex.at("nextSetupStep"), (ReadsJson{{"command", "login"}, {"title", "b"}}));
    const ReadsJson& ollama = summary.at("providers")[1];
    EXPECT_FALSE(ollama.contains("models"));
    EXPECT_FALSE(ollama.contains("nextSetupStep"));
}

TEST(RankAlertsSummaryTest, SelectionTotalAndLimit) {
    const ReadsJson three =
        ReadsJson::parse(R"([{"id": 1, "read": false, "projectId": "p", "to": null},
                                                 {"id": 2, "read": true}, {"id": 3, "projectId": 4}])");
    const ReadsJson unread = summarize_rank_alerts(three, true, std::nullopt, 50);
    EXPECT_EQ(unread.at("total"), 1);
    EXPECT_EQ(unread.at("alerts"),
              ReadsJson::parse(R"([{"id": 1, "read": false, "projectId": "p"}])"));
    EXPECT_EQ(unread.at("note"), "from/to are store ranks (null = not ranked).");
    EXPECT_EQ(summarize_rank_alerts(three, false, std::nullopt, 50).at("total"), 3);
    EXPECT_EQ(summarize_rank_alerts(three, false, std::string("p"), 50).at("total"), 1);
    ReadsJson many = ReadsJson::array();
    for (int i = 0; i < 120; ++i) many.push_back({{"read", false}});
    const ReadsJson capped = summarize_rank_alerts(many, true, std::nullopt, 50);
    EXPECT_EQ(capped.at("total"), 120);
    EXPECT_EQ(capped.at("alerts").size(), 50U);
    EXPECT_TRUE(summarize_rank_alerts(many, true, std::nullopt, 0).at("alerts").empty());
}

TEST(AssistantSummaryTest, LastMessagesCutText) {
    ReadsJson messages = ReadsJson::array();
    for (int i = 1; i <= 25; ++i)
        messages.push_back({{"id", i}, {"role", "user"}, {"text", "m"}, {"extra", 1}});
    messages[24]["text"] = std::string(4500, 'x');
    messages[23].erase("text");
    const ReadsJson thread{{"messages", messages}, {"projectId", "p"}, {"scope", "keywords"}};
    const ReadsJson summary = summarize_assistant_thread(thread, 10);
    EXPECT_EQ(summary.at("totalMessages"), 25);
    ASSERT_EQ(summary.at("messages").size(), 10U);
    EXPECT_EQ(summary.at("messages")[0].at("id"), 16);
    EXPECT_FALSE(summary.at("messages")[0].contains("extra"));
    EXPECT_EQ(summary.at("messages")[8].at("text"), "");
    EXPECT_EQ(summary.at("messages")[9].at("text"),
              std::string(4000, 'x') + "\u2026 [4500 chars total]");
    EXPECT_TRUE(summarize_assistant_thread(thread, 0).at("messages").empty());
    EXPECT_EQ(summarize_assistant_thread(nullptr, 10).at("totalMessages"), 0);
}

}  // namespace
}  // namespace vorlaquin::mcp
