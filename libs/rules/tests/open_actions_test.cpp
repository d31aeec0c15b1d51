#include <gtest/gtest.h>

#include "vorlaquin/rules/action_registry.hpp"

namespace vorlaquin::rules {
namespace {

ActionCandidate candidate(std::string rule, std::string subject, std::string fingerprint,
                          std::uint8_t impact = 0, std::string market = "us") {
    ActionCandidate c;
    c.action.rule = std::move(rule);
    c.action.key = {std::move(market), std::move(subject)};
    c.fingerprint = std::move(fingerprint);
    c.impact = impact;
    return c;
}

std::vector<std::string> fingerprints(const std::vector<ActionCandidate>& candidates) {
    std::vector<std::string> out;
    for (const auto& c : candidates) out.push_back(c.fingerprint);
    return out;
}

using Names = std::vector<std::string>;

TEST(NextActionOrder, ImpactThenRulePositionThenFingerprint) {
    std::vector<ActionCandidate> candidates = {
        candidate("defend_top10", "a", "f3", 50), candidate("uncovered_phrase", "b", "f9", 50),
        candidate("uncovered_phrase", "c", "f1", 50), candidate("weak_market", "d", "f0", 70),
        candidate("no_such_rule", "e", "f00", 50)};
    next_action_order(candidates);
    EXPECT_EQ(fingerprints(candidates), (Names{"f0", "f1", "f9", "f3", "f00"}));
    EXPECT_EQ(rule_position("uncovered_phrase"), 0U);
    EXPECT_EQ(rule_position("audit_factor_low"), 16U);
    EXPECT_EQ(rule_position("Push_top10"), std::nullopt);
}

TEST(SelectOpenActions, SupersededCandidatesGiveWay) {
    struct Case {
        const char* what;
        std::vector<ActionCandidate> candidates;
        Names kept;
    };
    const std::vector<Case> cases = {
        {"coverage supersedes push",
         {candidate("push_top10", "sleep", "p"), candidate("uncovered_phrase", "sleep", "u")},
         {"u"}},
        {"other subject keeps both",
         {candidate("push_top10", "sleep", "p"), candidate("uncovered_phrase", "rain", "u")},
         {"p", "u"}},
        {"other market keeps both",
         {candidate("push_top10", "sleep", "p"),
          candidate("uncovered_phrase", "sleep", "u", 0, "de")},
         {"p", "u"}},
        {"drop supersedes push",
         {candidate("unexplained_drop", "sleep", "d"), candidate("push_top10", "sleep", "p")},
         {"d"}},
        {"rival removes volatile and defend; a removed candidate still removes others",
         {candidate("defend_top10", "sleep", "t"), candidate("hold_volatile", "sleep", "h"),
          candidate("rival_overtook", "sleep", "r"), candidate("unexplained_drop", "sleep", "d")},
         {"r"}},
        {"volatile removes drop and defend",
         {candidate("defend_top10", "sleep", "t"), candidate("hold_volatile", "sleep", "h"),
          candidate("unexplained_drop", "sleep", "d")},
         {"h"}},
        {"same fingerprint never supersedes",
         {candidate("push_top10", "sleep", "x"), candidate("uncovered_phrase", "sleep", "x")},
         {"x", "x"}},
        {"unknown rule supersedes nothing",
         {candidate("push_top10", "sleep", "p"), candidate("Uncovered_phrase", "sleep", "u")},
         {"p", "u"}},
        {"empty", {}, {}},
    };
    for (const auto& c : cases) {
        const auto selection = select_open_actions(c.candidates, {}, 0);
        EXPECT_EQ(selection.kept, c.kept) << c.what;
        EXPECT_EQ(selection.added, c.kept) << c.what;
    }
}

TEST(SelectOpenActions, NewActionsOnlyWhileFewerThan25AreOpen) {
    std::vector<ActionCandidate> candidates = {
        candidate("weak_market", "a", "n1"), candidate("weak_market", "b", "s1"),
        candidate("weak_market", "c", "n2"), candidate("weak_market", "d", "n3"),
        candidate("weak_market", "e", "s2")};
    const std::unordered_set<std::string> stored = {"s1", "s2"};

    const auto at_23 = select_open_actions(candidates, stored, 23);
    EXPECT_EQ(at_23.kept, (Names{"n1", "s1", "n2", "s2"}));
    EXPECT_EQ(at_23.added, (Names{"n1", "n2"}));

    for (std::uint32_t open : {25U, 40U}) {
        const auto full = select_open_actions(candidates, stored, open);
        EXPECT_EQ(full.kept, (Names{"s1", "s2"}));
        EXPECT_TRUE(full.added.empty());
    }

    // A superseded stored action is dropped too.
    candidates.push_back(candidate("rival_overtook", "b", "r"));
    candidates[1].action.rule = "hold_volatile";
    const auto superseded = select_open_actions(candidates, stored, 0);
    EXPECT_EQ(superseded.kept, (Names{"n1", "n2", "n3", "s2", "r"}));
}

TEST(ActionBand, ImpactBandsAndTheCap) {
    NextAction half;
    half.value = half.urgency = half.confidence = 0.5;
    EXPECT_EQ(action_impact(half, false), 50);
    EXPECT_EQ(action_band(action_impact(half, false)), ActionBand::medium);
    NextAction full;
    full.value = full.urgency = full.confidence = 1.7;  // clamped to 1
    EXPECT_EQ(action_impact(full, false), 100);
    EXPECT_EQ(action_impact(full, true), 50);  // a capped rule never passes 50
    const std::pair<std::uint8_t, ActionBand> cases[] = {
        {80, ActionBand::critical}, {79, ActionBand::high}, {60, ActionBand::high},
        {59, ActionBand::medium},   {35, ActionBand::medium}, {34, ActionBand::low}};
    for (const auto& [impact, band] : cases) EXPECT_EQ(action_band(impact), band) << int(impact);
    EXPECT_EQ(action_band_word(ActionBand::critical), "critical");
}

}  // namespace
}  // namespace vorlaquin::rules
