#include <gtest/gtest.h>

#include "action_fixtures.hpp"

namespace vorlaquin::rules {
namespace {

using namespace testing;

void add_market(RuleInputs& in, const std::string& country, int tracked, int top10, int ranked) {
    for (int i = 0; i < tracked; ++i) {
        PhraseRow row = phrase(country, "p" + std::to_string(i), i);
        if (i < top10) {
            row.rank = 3;
        } else if (i < ranked) {
            row.rank = 30;
        }
        row.demand = 50;
        in.phrases.push_back(row);
    }
}

TEST(WeakMarket, FarBelowTheHomeMarket) {
    RuleInputs in = inputs();
    in.main_country = "us";
    add_market(in, "us", 10, 8, 10);
    add_market(in, "de", 10, 2, 4);
    add_market(in, "fr", 10, 4, 4);
    add_market(in, "it", 10, 5, 5);
    add_market(in, "es", 4, 0, 0);
    const auto actions = detect_weak_markets(in);
    ASSERT_EQ(actions.size(), 2U);
    const NextAction& a = actions[0];
    EXPECT_EQ(a.title, "Catch up in Germany: your phrases rank lower than in United States");
    EXPECT_EQ(a.why,
              "2 of 10 listing phrases are in the top 10 in Germany, against 8 of 10 in United "
              "States. Check that the Germany listing is in the local language and uses these "
              "phrases.");
    EXPECT_EQ(a.evidence, (Evidence{{"In the top 10", "2 of 10"},
                                    {"United States (home)", "8 of 10"},
                                    {"Ranked at all", "4 of 10 (United States: 10 of 10)"},
                                    {"Average rank", "#17 (United States: #8)"}}));
    EXPECT_EQ(a.key, (ActionKey{"de", "market"}));
    EXPECT_EQ(a.target, ActionTarget{RankingsTarget{}});
    EXPECT_EQ(a.metric, count_metric("Phrases in the top 10", 2));
    EXPECT_DOUBLE_EQ(a.value, 0.5);
    EXPECT_DOUBLE_EQ(a.urgency, 0.9);
    EXPECT_DOUBLE_EQ(a.confidence, 0.9);
    EXPECT_EQ(actions[1].key.market, "fr");
    EXPECT_EQ(weak_market_metric(in, {"it", "market"}), count_metric("Phrases in the top 10", 5));
    EXPECT_EQ(weak_market_metric(in, {"it", "rating"}), std::nullopt);

    // The main country needs 5 tracked phrases to be home; otherwise the best share is.
    in.main_country = "es";
    EXPECT_EQ(detect_weak_markets(in).size(), 2U);
    RuleInputs low = inputs();
    add_market(low, "us", 8, 2, 2);
    add_market(low, "de", 8, 0, 0);
    EXPECT_TRUE(detect_weak_markets(low).empty());
    RuleInputs tie = inputs();
    add_market(tie, "us", 10, 6, 6);
    add_market(tie, "at", 10, 6, 6);
    add_market(tie, "ch", 10, 0, 0);
    EXPECT_EQ(detect_weak_markets(tie).at(0).title,
              "Catch up in Switzerland: your phrases rank lower than in Austria");
}

TEST(AuditFactorLow, TheFirstPartBelow45) {
    RuleInputs in = inputs();
    AuditSummary audit;
    audit.country = "de";
    audit.rankings = AuditRankings{50, 4, 10};
    audit.listing = AuditListing{30, std::nullopt};
    audit.competition = AuditCompetition{10, 1, 8};
    in.audit = audit;
    const auto actions = detect_low_audit_factor(in);
    ASSERT_EQ(actions.size(), 1U);
    const NextAction& a = actions[0];
    EXPECT_EQ(a.title, "Use more searched words in your listing in Germany");
    EXPECT_EQ(a.why,
              "Your audit scores the listing 30 of 100. Fill it with the words people search.");
    EXPECT_EQ(a.evidence, (Evidence{{"Market", "Germany"},
                                    {"Audit part", "listing"},
                                    {"Score", "30 of 100 (low below 45)"}}));
    EXPECT_EQ(a.key, (ActionKey{"", "listing"}));
    EXPECT_EQ(a.country, "de");
    EXPECT_EQ(a.target, ActionTarget{AuditTarget{}});
    EXPECT_EQ(a.metric, (ActionMetric{"Score", 30.0, "30 of 100"}));
    EXPECT_NEAR(a.urgency, 0.2 + 0.4 * 15 / 45, 1e-12);
    EXPECT_NEAR(a.value, 0.6 * 0.3 / 0.7, 1e-12);

    in.audit->rankings->score = 44;
    EXPECT_EQ(
        detect_low_audit_factor(in).at(0).why,
        "Your audit scores rankings 44 of 100: 4 of 10 checked phrases are in the top 10. Put "
        "the phrases you can win in your listing.");
    in.audit->rankings->score = 45;
    in.audit->listing = AuditListing{60, AuditWeakestField{ListingField::title, 20}};
    EXPECT_EQ(detect_low_audit_factor(in).at(0).key.subject, "competition");
    EXPECT_EQ(audit_factors(Store::google, *in.audit, "X")[1].why,
              "Your audit scores the listing 60 of 100. Weakest field: title (20 of 100). Fill it "
              "with the words people search.");
    EXPECT_EQ(audit_factors(Store::apple, *in.audit, "X")[1].why.find("name (20 of 100)") !=
                  std::string::npos,
              true);
    EXPECT_EQ(audit_factor_metric(in, {"", "rankings"}),
              (ActionMetric{"Score", 45.0, "45 of 100"}));
    in.audit.reset();
    EXPECT_TRUE(detect_low_audit_factor(in).empty());
    EXPECT_EQ(audit_factor_metric(in, {"", "rankings"}), std::nullopt);
}

// One app whose phrase "white noise" in the US both dipped and was passed by a rival, and whose
// phrase "rain" fell out of the top 10 after sitting just below it.
RuleInputs crowded_app() {
    RuleInputs in = inputs();
    PhraseRow noise = phrase("us", "White Noise", 1);
    noise.rank = 6;
    noise.verdict = Verdict::winning;
    noise.volatility = 80;
    noise.current_results = results({"a", "n", "x", "c", "d", "own"});
    noise.previous_top = std::vector<std::string>{"a", "b", "c", "own", "d", "e", "x"};
    noise.previous_day = days_ago(1);
    PhraseRow rain = phrase("us", "rain", 2);
    rain.verdict = Verdict::climb;
    for (int i = 8; i >= 4; --i) rain.checks.push_back(check(i, 5));
    for (int i = 3; i >= 1; --i) rain.checks.push_back(check(i, 15));
    rain.rank = 15;
    for (int i = 0; i < 7; ++i) rain.checks.insert(rain.checks.begin(), check(20 + i, 15));
    in.phrases = {noise, rain};
    in.rival_changes = {{"x", "Xeno", "title", {"us"}, "Old", "New", days_ago(2)}};
    return in;
}

TEST(RuleRun, SupersededActionsGiveWay) {
    const RuleInputs in = crowded_app();
    const std::vector<NextAction> all = detect_next_actions(in);
    EXPECT_EQ(of_rule(all, "defend_top10").size(), 1U);
    EXPECT_EQ(of_rule(all, "hold_volatile").size(), 1U);
    EXPECT_EQ(of_rule(all, "rival_overtook").size(), 1U);
    EXPECT_EQ(of_rule(all, "push_top10").size(), 0U);

    std::vector<ActionCandidate> candidates;
    for (const auto& action : all) {
        candidates.push_back({action,
                              action.rule + "/" + action.key.market + "/" + action.key.subject,
                              action_impact(action, find_action_rule(action.rule)->capped)});
    }
    next_action_order(candidates);
    const OpenActionSelection selection = select_open_actions(candidates, {}, 0);
    std::vector<std::string> kept = selection.kept;
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"rival_overtook/us/white noise",
                                              "unexplained_drop/us/rain"}));
}

TEST(RuleRun, UnexplainedDropRemovesPushTop10) {
    RuleInputs in = inputs();
    PhraseRow rain = phrase("us", "rain", 2);
    rain.verdict = Verdict::climb;
    for (int i = 9; i >= 7; --i) rain.checks.push_back(check(i, 9));
    for (int i = 6; i >= 1; --i) rain.checks.push_back(check(i, 15));
    rain.rank = 15;
    in.phrases = {rain};
    const std::vector<NextAction> all = detect_next_actions(in);
    ASSERT_EQ(of_rule(all, "push_top10").size(), 1U);
    ASSERT_EQ(of_rule(all, "unexplained_drop").size(), 1U);
    std::vector<ActionCandidate> candidates;
    for (const auto& action : all) candidates.push_back({action, action.rule, 0});
    EXPECT_EQ(select_open_actions(candidates, {}, 0).kept,
              (std::vector<std::string>{"unexplained_drop"}));
}

TEST(Registry, SeventeenRulesInOrder) {
    const auto rules = action_rules();
    ASSERT_EQ(rules.size(), 17U);
    EXPECT_EQ(rules.front().id, "uncovered_phrase");
    EXPECT_EQ(rules[13].id, "rival_overtook");
    EXPECT_EQ(rules[13].supersedes.size(), 3U);
    EXPECT_EQ(rules.back().id, "audit_factor_low");
    int capped = 0;
    for (const auto& rule : rules) {
        capped += rule.capped ? 1 : 0;
        EXPECT_EQ(rule_position(rule.id), static_cast<std::size_t>(&rule - rules.data()));
    }
    EXPECT_EQ(capped, 5);
    EXPECT_TRUE(detect_next_actions(inputs()).empty());
}

}  // namespace
}  // namespace vorlaquin::rules
