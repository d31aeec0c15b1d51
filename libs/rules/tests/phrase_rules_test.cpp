#include <gtest/gtest.h>

#include "action_fixtures.hpp"

namespace vorlaquin::rules {
namespace {

using namespace testing;

PhraseRow uncovered_row(bool idea, std::uint8_t opportunity, std::string text = "white noise") {
    PhraseRow row = phrase("us", std::move(text));
    row.coverage = CoverageState::not_covered;
    row.verdict = Verdict::opportunity;
    row.is_idea = idea;
    row.opportunity = opportunity;
    row.demand = 40;
    row.difficulty = 30;
    return row;
}

TEST(UncoveredPhrase, ProposesTheFieldThatFitsThePhrase) {
    RuleInputs in = inputs();
    in.phrases = {uncovered_row(true, 34), uncovered_row(true, 35),
                  uncovered_row(false, 60, "rain")};
    const auto actions = detect_uncovered_phrases(in);
    ASSERT_EQ(actions.size(), 2U);
    const NextAction& a = actions[0];
    EXPECT_EQ(a.title, "Add 'white noise' to your subtitle in United States");
    EXPECT_EQ(a.why,
              "It scores 35 of 100 for opportunity in United States, and your listing does not use "
              "it yet. Demand is 40 of 100 (estimate), difficulty 30.");
    EXPECT_EQ(a.evidence, (Evidence{{"Market", "United States"},
                                    {"Opportunity", "35 of 100"},
                                    {"Demand", "40 of 100 (estimate)"},
                                    {"Difficulty", "30"},
                                    {"Your rank", "not ranked"},
                                    {"Tracked as", "Keyword idea"}}));
    EXPECT_EQ(a.key, (ActionKey{"us", "white noise"}));
    EXPECT_EQ(a.target, ActionTarget{StudioTarget{}});
    EXPECT_EQ(a.metric, (ActionMetric{"In your listing", 0.0, "no"}));
    EXPECT_DOUBLE_EQ(a.value, 0.4);
    EXPECT_DOUBLE_EQ(a.urgency, 0.7);
    EXPECT_DOUBLE_EQ(a.confidence, 0.6);
    EXPECT_EQ(actions[1].title, "Add 'rain' to your keyword field in United States");
    EXPECT_EQ(actions[1].evidence.back(), (ActionEvidence{"Tracked as", "Listing keyword"}));

    RuleInputs play = inputs(Store::google);
    play.phrases = {uncovered_row(false, 60)};
    EXPECT_EQ(detect_uncovered_phrases(play).at(0).title,
              "Add 'white noise' to your short description in United States");
}

PhraseRow push_row(std::size_t checks, std::uint32_t at, std::uint32_t now) {
    PhraseRow row = phrase("de", "Sleep  Sounds", 7);
    row.verdict = Verdict::climb;
    row.rank = now;
    for (std::size_t i = 0; i < checks; ++i) row.checks.push_back(check(int(checks - i), at));
    return row;
}

TEST(PushTop10, NeedsFiveChecksJustBelowTheTop10) {
    RuleInputs in = inputs();
    in.phrases = {push_row(4, 12, 12), push_row(5, 12, 12), push_row(7, 12, 10),
                  push_row(7, 12, 21)};
    const auto actions = detect_push_top10(in);
    ASSERT_EQ(actions.size(), 1U);
    const NextAction& a = actions[0];
    EXPECT_EQ(a.title, "Push 'Sleep  Sounds' into the top 10 in Germany");
    EXPECT_EQ(a.why,
              "It ranked 11 to 20 on 5 of the last 5 checks and is #12 now. Demand is unknown.");
    EXPECT_EQ(a.evidence, (Evidence{{"Market", "Germany"},
                                    {"Your rank", "#12"},
                                    {"Checks ranked 11 to 20", "5 of the last 5"},
                                    {"Demand", "unknown"}}));
    EXPECT_EQ(a.key, (ActionKey{"de", "sleep sounds"}));
    EXPECT_EQ(a.target, ActionTarget{(KeywordTarget{"de", 7})});
    EXPECT_EQ(a.metric, (ActionMetric{"Rank", 12.0, "#12"}));
    EXPECT_DOUBLE_EQ(a.value, 0.1);
    EXPECT_DOUBLE_EQ(a.urgency, 0.5 + 0.5 * 8 / 9);
    EXPECT_DOUBLE_EQ(a.confidence, 5 * 0.6 / 7);

    // A volatile search with a result page: the note, the evidence and half the confidence.
    PhraseRow shaky = push_row(5, 12, 12);
    shaky.volatility = 60;
    shaky.current_results = results({"a"});
    in.phrases = {shaky};
    const NextAction v = detect_push_top10(in).at(0);
    EXPECT_TRUE(v.why.ends_with(std::string(kVolatilityNote)));
    EXPECT_EQ(v.evidence.back(), (ActionEvidence{"Results change", "60 of 100"}));
    EXPECT_DOUBLE_EQ(v.confidence, 5 * 0.6 / 14);
}

TEST(DefendTop10, NamesTheNewAppsAboveYou) {
    RuleInputs in = inputs();
    PhraseRow row = phrase("gb", "rain sounds", 3);
    row.rank = 5;
    row.current_results = results({"old1", "A", "own", "B", "own2"});
    row.current_results->at(1).name = "Alpha";
    row.current_results->at(3).name = "Beta";
    row.previous_top = std::vector<std::string>{"old1", "own"};
    row.demand = 70;
    row.demand_is_popularity = true;
    in.phrases = {row};
    const NextAction a = detect_defend_top10(in).at(0);
    EXPECT_EQ(a.title, "Defend 'rain sounds' in United Kingdom: 2 new apps rank above you");
    EXPECT_EQ(a.why,
              "You rank #5. #2 Alpha and #4 Beta were not in the top 20 a week ago and now rank "
              "above you.");
    EXPECT_EQ(a.evidence, (Evidence{{"Market", "United Kingdom"},
                                    {"Your rank", "#5"},
                                    {"New above you", "#2 Alpha and #4 Beta"},
                                    {"Demand", "70 of 100 (popularity)"}}));
    EXPECT_EQ(a.target, ActionTarget{(KeywordTarget{"gb", 3})});
    EXPECT_DOUBLE_EQ(a.urgency, 0.8);
    EXPECT_DOUBLE_EQ(a.confidence, 0.9);

    row.previous_day = days_ago(6);
    row.current_results = results({"old1", "own", "x"});
    row.rank = 3;
    row.previous_top = std::vector<std::string>{"old1"};
    row.current_results->at(1).name = "Mine";
    in.phrases = {row};
    // The app's own id above its rank is never a newcomer.
    EXPECT_TRUE(detect_defend_top10(in).empty());
    row.current_results = results({"n1", "old1", "x"});
    in.phrases = {row};
    const NextAction one = detect_defend_top10(in).at(0);
    EXPECT_EQ(one.title, "Defend 'rain sounds' in United Kingdom: 1 new app ranks above you");
    EXPECT_EQ(one.why,
              "You rank #3. #1 App n1 was not in the top 20 6 days ago and now ranks above you.");
    EXPECT_DOUBLE_EQ(one.urgency, 0.85);
}

TEST(PruneDeadPhrase, OnlyLongDeadKeywordsThatShareNoWord) {
    RuleInputs in = inputs();
    PhraseRow dead = phrase("us", "zzz tool", 1);
    dead.coverage = CoverageState::keywords;
    dead.verdict = Verdict::drop;
    dead.checks = {check(40, 3), check(20, std::nullopt), check(10, std::nullopt),
                   check(1, std::nullopt)};
    dead.demand = 2;
    in.phrases = {dead};
    const NextAction a = detect_dead_phrases(in).at(0);
    EXPECT_EQ(a.title, "Remove 'zzz tool' from your keyword field");
    EXPECT_EQ(
        a.why,
        "Hardly anyone searches for it (demand 2 of 100 (estimate)) and it has not ranked in 3 "
        "checks over 30 days. Its 8 characters can hold a word people search for.");
    EXPECT_EQ(a.evidence, (Evidence{{"Market", "United States"},
                                    {"Demand", "2 of 100 (estimate)"},
                                    {"Your rank", "not ranked in 3 checks"},
                                    {"Tracked for", "100 days"}}));
    EXPECT_EQ(a.metric, (ActionMetric{"Demand", 2.0, "2 of 100"}));
    EXPECT_DOUBLE_EQ(a.confidence, 0.6);

    PhraseRow young = dead;
    young.tracked_since = days_ago(29);
    PhraseRow live = phrase("us", "tools", 2);
    live.verdict = Verdict::winning;
    in.phrases = {young};
    EXPECT_TRUE(detect_dead_phrases(in).empty());
    in.phrases = {dead, live};
    EXPECT_TRUE(detect_dead_phrases(in).empty());
}

TEST(PhraseRuleMetrics, FoundAgainByKey) {
    RuleInputs in = inputs();
    PhraseRow row = uncovered_row(false, 60);
    row.coverage = CoverageState::not_read;
    in.phrases = {row};
    const ActionKey key{"us", "white noise"};
    EXPECT_EQ(metric_for_rule("uncovered_phrase", in, key),
              (ActionMetric{"In your listing", std::nullopt, "not read yet"}));
    EXPECT_EQ(metric_for_rule("uncovered_phrase", in, {"us", "gone"}), std::nullopt);
    EXPECT_EQ(metric_for_rule("prune_dead_phrase", in, key),
              (ActionMetric{"Demand", 40.0, "40 of 100"}));
    EXPECT_EQ(metric_for_rule("push_top10", in, key),
              (ActionMetric{"Rank", std::nullopt, "not ranked"}));
    for (const char* id : {"push_top10 ", "Push_top10", ""}) {
        EXPECT_EQ(metric_for_rule(id, in, key), std::nullopt) << id;
    }
}

}  // namespace
}  // namespace vorlaquin::rules
