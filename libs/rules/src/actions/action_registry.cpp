#include "vorlaquin/rules/action_registry.hpp"

#include "actions/rule_table.hpp"
#include "vorlaquin/rules/action_rules.hpp"
#include "vorlaquin/rules/listing_actions.hpp"

namespace vorlaquin::rules {
namespace {

struct RuleFunctions {
    DetectActions detect;
    MeasureAction metric;
};

// In registry order, beside the rows of the rule table.
constexpr std::array<RuleFunctions, kRuleTable.size()> kFunctions{{
    {detect_uncovered_phrases, uncovered_phrase_metric},
    {detect_push_top10, phrase_rank_metric},
    {detect_defend_top10, phrase_rank_metric},
    {detect_dead_phrases, dead_phrase_metric},
    {detect_listing_text_errors, listing_text_error_metric},
    {detect_listing_text_warnings, listing_text_warning_metric},
    {detect_drop_after_change, drop_after_change_metric},
    {detect_review_themes, review_theme_metric},
    {detect_unreplied_reviews, unreplied_reviews_metric},
    {detect_rating_decline, rating_metric},
    {detect_conversion_drop, conversion_metric},
    {detect_no_update, days_since_update_metric},
    {detect_unexplained_drops, phrase_rank_metric},
    {detect_rival_overtakes, phrase_rank_metric},
    {detect_volatile_holds, phrase_rank_metric},
    {detect_weak_markets, weak_market_metric},
    {detect_low_audit_factor, audit_factor_metric},
}};

constexpr std::array<ActionRule, kRuleTable.size()> build_rules() {
    std::array<ActionRule, kRuleTable.size()> rules{};
    for (std::size_t i = 0; i < kRuleTable.size(); ++i) {
        rules[i] = ActionRule{kRuleTable[i].id, kRuleTable[i].supersedes, kFunctions[i].detect,
                              kFunctions[i].metric, kRuleTable[i].capped};
    }
    return rules;
}

constexpr std::array<ActionRule, kRuleTable.size()> kRules = build_rules();

}  // namespace

std::span<const ActionRule> action_rules() {
    return kRules;
}

const ActionRule* find_action_rule(std::string_view id) {
    for (const auto& rule : kRules) {
        if (rule.id == id) return &rule;
    }
    return nullptr;
}

std::optional<ActionMetric> metric_for_rule(std::string_view id, const RuleInputs& inputs,
                                            const ActionKey& key) {
    const ActionRule* rule = find_action_rule(id);
    if (rule == nullptr) return std::nullopt;
    return rule->metric(inputs, key);
}

std::vector<NextAction> detect_next_actions(const RuleInputs& inputs) {
    std::vector<NextAction> actions;
    for (const auto& rule : kRules) {
        std::vector<NextAction> found = rule.detect(inputs);
        actions.insert(actions.end(), std::make_move_iterator(found.begin()),
                       std::make_move_iterator(found.end()));
    }
    return actions;
}

}  // namespace vorlaquin::rules
