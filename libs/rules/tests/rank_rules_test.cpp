#include <gtest/gtest.h>

#include "action_fixtures.hpp"

namespace vorlaquin::rules {
namespace {

using namespace testing;

PhraseRow history(std::vector<std::optional<std::uint32_t>> ranks) {
    PhraseRow row = phrase("us", "focus timer", 9);
    for (std::size_t i = 0; i < ranks.size(); ++i) {
        row.checks.push_back(check(static_cast<int>(ranks.size() - i), ranks[i]));
    }
    row.rank = ranks.back();
    return row;
}

TEST(UnexplainedDrop, AStableRankThatFellAndStayedDown) {
    RuleInputs in = inputs();
    in.phrases = {history({5, 5, 5, 12, 14})};
    const auto actions = detect_unexplained_drops(in);
    ASSERT_EQ(actions.size(), 1U);
    const NextAction& a = actions[0];
    EXPECT_EQ(a.title, "Find out why 'focus timer' fell in United States");
    EXPECT_EQ(
        a.why,
        "It ranked #5 and is #14 now, low on the last 2 checks. You changed nothing in the 14 "
        "days before, so look at the apps above you.");
    EXPECT_EQ(a.evidence, (Evidence{{"Market", "United States"},
                                    {"Rank before", "#5"},
                                    {"Last checks", "#12, #14"},
                                    {"Low since", "2025-03-18"},
                                    {"Your changes", "none in the 14 days before"},
                                    {"Demand", "unknown"}}));
    EXPECT_EQ(a.key, (ActionKey{"us", "focus timer"}));
    EXPECT_EQ(a.target, ActionTarget{(KeywordTarget{"us", 9})});
    EXPECT_EQ(a.metric, (ActionMetric{"Rank", 14.0, "#14"}));
    EXPECT_DOUBLE_EQ(a.urgency, 0.8);
    EXPECT_DOUBLE_EQ(a.confidence, 0.6);

    in.change_days = std::vector<Day>{days_ago(3)};
    EXPECT_TRUE(detect_unexplained_drops(in).empty());
    in.change_days.reset();
    EXPECT_TRUE(detect_unexplained_drops(in).empty());
    in.change_days = std::vector<Day>{};

    struct Case {
        const char* what;
        PhraseRow row;
        bool fires;
    };
    PhraseRow shaky_5 = history({5, 5, 5, 12, 12});
    shaky_5.volatility = 70;
    shaky_5.current_results = results({"a"});
    PhraseRow shaky_15 = history({15, 15, 15, 22, 22});
    shaky_15.volatility = 70;
    shaky_15.current_results = results({"a"});
    PhraseRow muted = history({5, 5, 5, 12, 14});
    muted.hidden = true;
    PhraseRow old = history({5, 5, 5, 12, 14});
    for (auto& c : old.checks) c.day -= std::chrono::days(30);
    old.checks.push_back(check(1, 14));
    const std::vector<Case> cases = {
        {"a point still holds", history({3, 3, 4, 8}), false},
        {"volatile search, fall out of the top 11", shaky_5, true},
        {"volatile search, fall within the wider step", shaky_15, false},
        {"not volatile, same fall", history({15, 15, 15, 22, 22}), true},
        {"unranked baseline", history({std::nullopt, std::nullopt, std::nullopt, 30, 30}), false},
        {"muted", muted, false},
        {"drop started more than 30 days ago", old, false},
    };
    for (const auto& c : cases) {
        in.phrases = {c.row};
        EXPECT_EQ(detect_unexplained_drops(in).size(), c.fires ? 1U : 0U) << c.what;
    }
}

RivalChange renamed(std::string id, std::string name, int age, std::vector<std::string> countries,
                    std::string field = "title") {
    return {std::move(id),
            std::move(name),
            std::move(field),
            std::move(countries),
            "Old " + std::string("Name"),
            "New Name",
            days_ago(age)};
}

PhraseRow overtaken() {
    PhraseRow row = phrase("us", "white noise", 4);
    row.rank = 6;
    row.current_results = results({"a", "b", "x", "c", "d", "own"});
    row.previous_top = std::vector<std::string>{"a", "b", "c", "own", "d", "e", "x"};
    row.previous_day = days_ago(1);
    return row;
}

TEST(RivalOvertook, ARivalThatRenamedItselfAndPassedYou) {
    RuleInputs in = inputs();
    in.phrases = {overtaken()};
    in.rival_changes = {renamed("x", "Xeno", 2, {"us"})};
    const auto actions = detect_rival_overtakes(in);
    ASSERT_EQ(actions.size(), 1U);
    const NextAction& a = actions[0];
    EXPECT_EQ(a.title, "Xeno passed you on 'white noise' in United States after changing its name");
    EXPECT_EQ(
        a.why,
        "Xeno changed its name from 'Old Name' to 'New Name' on 2025-03-18. It ranks above you "
        "now and you are #6. See whether your listing still matches this search.");
    EXPECT_EQ(a.evidence,
              (Evidence{{"Market", "United States"},
                        {"Your rank", "#4 then, #6 now"},
                        {"Passed you", "Xeno: #7 then, #3 now"},
                        {"What they changed",
                         "Xeno changed its name from 'Old Name' to 'New Name' on 2025-03-18"},
                        {"Demand", "unknown"}}));
    EXPECT_EQ(a.key, (ActionKey{"us", "white noise"}));
    EXPECT_EQ(a.target, ActionTarget{(KeywordTarget{"us", 4})});
    EXPECT_DOUBLE_EQ(a.urgency, 0.7);

    // Outside the previous top 20, the later of two changes, other countries, old changes.
    PhraseRow row = overtaken();
    row.previous_top = std::vector<std::string>{"a", "b", "c", "own"};
    in.phrases = {row};
    in.rival_changes = {renamed("x", "Xeno", 5, {"us"}),
                        renamed("x", "Xeno", 2, {"us"}, "subtitle")};
    const NextAction outside = detect_rival_overtakes(in).at(0);
    EXPECT_EQ(outside.evidence[2].value, "Xeno: outside the top 20 then, #3 now");
    EXPECT_TRUE(outside.title.ends_with("after changing its subtitle"));

    in.rival_changes = {renamed("x", "Xeno", 2, {"gb", "de"})};
    EXPECT_TRUE(detect_rival_overtakes(in).empty());
    in.rival_changes = {renamed("x", "Xeno", 20, {"us"})};
    EXPECT_TRUE(detect_rival_overtakes(in).empty());
    row.previous_top = std::vector<std::string>{"a", "x"};
    in.phrases = {row};
    in.rival_changes = {renamed("x", "Xeno", 2, {"us"})};
    EXPECT_TRUE(detect_rival_overtakes(in).empty());
}

TEST(RivalOvertook, SeveralRivals) {
    RuleInputs in = inputs();
    PhraseRow row = overtaken();
    row.previous_top = std::vector<std::string>{"own"};
    in.phrases = {row};
    in.rival_changes = {renamed("a", "Alpha", 1, {"us"}), renamed("b", "Beta", 1, {"us"}),
                        renamed("c", "Gamma", 1, {"us"})};
    const NextAction a = detect_rival_overtakes(in).at(0);
    EXPECT_EQ(a.title,
              "3 rivals passed you on 'white noise' in United States after changing their listing");
    EXPECT_NE(a.why.find(". They rank above you now and you are #6."), std::string::npos);
    EXPECT_DOUBLE_EQ(a.urgency, 0.9);
}

TEST(HoldVolatile, ATopTenRankOnAShakySearch) {
    RuleInputs in = inputs();
    PhraseRow row = phrase("us", "rain", 2);
    row.rank = 10;
    row.volatility = 50;
    row.current_results = results({"a"});
    row.demand = 80;
    row.demand_is_popularity = true;
    in.phrases = {row};
    const NextAction a = detect_volatile_holds(in).at(0);
    EXPECT_EQ(a.title, "Hold off on edits for 'rain' in United States");
    EXPECT_EQ(
        a.why,
        "You rank #10, but the top 10 for this search changes a lot (50 of 100), so a dip may "
        "come back on its own. Wait a week or two before you change your listing for it.");
    EXPECT_EQ(a.evidence, (Evidence{{"Market", "United States"},
                                    {"Your rank", "#10"},
                                    {"Results change", "50 of 100"},
                                    {"Demand", "80 of 100 (popularity)"}}));
    EXPECT_EQ(a.target, ActionTarget{(KeywordTarget{"us", 2})});
    row.volatility = 100;
    in.phrases = {row};
    const NextAction loud = detect_volatile_holds(in).at(0);
    EXPECT_EQ(action_impact(loud, false), 74);
    EXPECT_EQ(action_impact(loud, find_action_rule("hold_volatile")->capped), 50);

    for (auto edit : {+[](PhraseRow& r) { r.rank = 11; }, +[](PhraseRow& r) { r.volatility = 49; },
                      +[](PhraseRow& r) { r.current_results.reset(); },
                      +[](PhraseRow& r) { r.excluded = true; }}) {
        PhraseRow changed = row;
        edit(changed);
        in.phrases = {changed};
        EXPECT_TRUE(detect_volatile_holds(in).empty());
    }
}

}  // namespace
}  // namespace vorlaquin::rules
