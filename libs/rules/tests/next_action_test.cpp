#include "vorlaquin/rules/next_action.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "vorlaquin/base/time.hpp"
#include "vorlaquin/rules/rule_inputs.hpp"

namespace vorlaquin::rules {
namespace {

NextAction with_factors(double value, double urgency, double confidence) {
    NextAction action;
    action.value = value;
    action.urgency = urgency;
    action.confidence = confidence;
    return action;
}

TEST(NextAction, ImpactWeighsTheThreeFactors) {
    struct Case {
        double value, urgency, confidence;
        bool capped;
        std::uint8_t impact;
    };
    const Case cases[] = {
        {1, 1, 1, false, 100},
        {0, 0, 0, false, 0},
        {0.8, 0.5, 1.0, false, 74},  // 36 + 17.5 + 20 = 73.5, halves away from zero
        {0.8, 0.5, 1.0, true, 50},
        {0.1, 0.1, 0.1, true, 10},
        {2.0, -1.0, std::nan(""), false, 45},  // clamped, NaN counts as 0
        {0.3, 0.5, 0.5, false, 41},            // 13.5 + 17.5 + 10
    };
    for (const auto& c : cases) {
        EXPECT_EQ(action_impact(with_factors(c.value, c.urgency, c.confidence), c.capped), c.impact)
            << c.value << " " << c.urgency << " " << c.confidence;
    }
}

TEST(NextAction, SharedTexts) {
    EXPECT_EQ(count_metric("Findings", 0), (ActionMetric{"Findings", 0.0, "0"}));
    EXPECT_EQ(count_metric("Findings", 3), (ActionMetric{"Findings", 3.0, "3"}));
    EXPECT_EQ(market_display_name(Store::apple, "de"), "Germany");
    EXPECT_EQ(market_display_name(Store::google, "qq"), "QQ");
    EXPECT_EQ(demand_text(62, true), "62 of 100 (popularity)");
    EXPECT_EQ(demand_text(0, false), "0 of 100 (estimate)");
    EXPECT_EQ(demand_text(std::nullopt, true), "unknown");
    EXPECT_EQ(rank_text(7U), "#7");
    EXPECT_EQ(rank_text(std::nullopt), "not ranked");
    EXPECT_EQ(demand_metric(std::nullopt), (ActionMetric{"Demand", std::nullopt, "unknown"}));
    EXPECT_EQ(demand_metric(0), (ActionMetric{"Demand", 0.0, "0 of 100"}));
    EXPECT_EQ(coverage_metric(CoverageState::not_read),
              (ActionMetric{"In your listing", std::nullopt, "not read yet"}));
    EXPECT_EQ(coverage_metric(CoverageState::not_covered),
              (ActionMetric{"In your listing", 0.0, "no"}));
    EXPECT_EQ(coverage_metric(CoverageState::keywords),
              (ActionMetric{"In your listing", 1.0, "yes"}));
}

TEST(NextAction, MetricJsonKeepsAnAbsentValueAsNull) {
    const nlohmann::json unknown = ActionMetric{"In your listing", std::nullopt, "not read yet"};
    EXPECT_EQ(unknown.dump(), R"({"label":"In your listing","text":"not read yet","value":null})");
    const nlohmann::json rank = ActionMetric{"Rank", 7.0, "#7"};
    EXPECT_EQ(rank.get<ActionMetric>(), (ActionMetric{"Rank", 7.0, "#7"}));
    EXPECT_EQ(unknown.get<ActionMetric>().value, std::nullopt);
}

TEST(NextAction, SmallHelpers) {
    EXPECT_EQ(most_common_key({{"de", 3}, {"en", 3}, {"fr", 1}}), "de");
    EXPECT_EQ(most_common_key({{"de", 1}, {"en", 3}}), "en");
    EXPECT_EQ(most_common_key({}), "");
    EXPECT_EQ(dedup_adjacent({"a", "a", "b", "a"}), (std::vector<std::string>{"a", "b", "a"}));

    const Day feb28 = *parse_day("2024-02-28");
    EXPECT_EQ(days_inclusive(feb28, *parse_day("2024-03-01")), 3U);
    EXPECT_EQ(days_inclusive(feb28, feb28), 1U);
    EXPECT_EQ(days_inclusive(feb28, feb28 - std::chrono::days(1)), 0U);

    const std::pair<const char*, const char*> locales[] = {
        {"en-US", "en"}, {"pt_BR", "pt"},      {"nb-NO", "no"}, {"nn", "no"},
        {"  FR ", "fr"}, {"zh-Hans-CN", "zh"}, {"", ""}};
    for (const auto& [in, out] : locales) EXPECT_EQ(locale_language(in), out) << in;
}

TEST(NextAction, ScoreAndRivalOrders) {
    std::vector<std::pair<std::string, double>> pairs = {
        {"b", 0.5}, {"z", 0.4}, {"a", 0.5}, {"n", std::nan("")}, {"m", 0.9}};
    sort_by_score_desc(pairs);
    std::vector<std::string> names;
    for (const auto& p : pairs) names.push_back(p.first);
    EXPECT_EQ(names, (std::vector<std::string>{"n", "m", "a", "b", "z"}));

    std::vector<RivalRank> rivals = {{"c", 1.0, 5}, {"b", 1.0, 9}, {"a", 1.0, 5}, {"d", 2.0, 0}};
    rival_order(rivals);
    std::vector<std::string> ids;
    for (const auto& r : rivals) ids.push_back(r.app_id);
    EXPECT_EQ(ids, (std::vector<std::string>{"d", "b", "a", "c"}));
}

TEST(PhraseMetrics, FindsRowsByNormalisedKey) {
    RuleInputs inputs;
    PhraseRow first;
    first.country = "DE";
    first.phrase = "White  Noise";
    first.rank = 7;
    PhraseRow second = first;
    second.phrase = "white noise";
    second.rank = 3;
    PhraseRow unranked;
    unranked.country = "de";
    unranked.phrase = "rain";
    inputs.phrases = {first, second, unranked};

    const ActionKey key = action_key("de", "white noise");
    ASSERT_NE(find_phrase_row(inputs.phrases, key), nullptr);
    EXPECT_EQ(find_phrase_row(inputs.phrases, key)->rank, 7U);
    EXPECT_EQ(phrase_row_key(first), key);
    EXPECT_EQ(phrase_rank_metric(inputs, key), (ActionMetric{"Rank", 7.0, "#7"}));
    EXPECT_EQ(phrase_rank_metric(inputs, action_key("de", "rain")),
              (ActionMetric{"Rank", std::nullopt, "not ranked"}));
    EXPECT_EQ(phrase_rank_metric(inputs, action_key("fr", "rain")), std::nullopt);
}

}  // namespace
}  // namespace vorlaquin::rules
