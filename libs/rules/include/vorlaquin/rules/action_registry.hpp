// The next-action rule registry: the 17 rules in their fixed order, which rules supersede which
// on the same key, which have their impact capped at 50, and the lookup of a rule's current metric
// by id. Also the two steps the engine applies to the scored candidates of one app: their display
// order and the choice of the actions that stay or become open. Pure; safe on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "vorlaquin/rules/next_action.hpp"
#include "vorlaquin/rules/rule_inputs.hpp"

namespace vorlaquin::rules {

using DetectActions = std::vector<NextAction> (*)(const RuleInputs& inputs);
using MeasureAction = std::optional<ActionMetric> (*)(const RuleInputs& inputs,
                                                      const ActionKey& key);

struct ActionRule {
    std::string_view id;
    std::span<const std::string_view> supersedes;  // rules whose actions on the same key it drops
    DetectActions detect;
    MeasureAction metric;  // the current measure of an action of this rule, found by its key
    bool capped = false;   // impact at most 50
};

// All 17 rules, in registry order.
std::span<const ActionRule> action_rules();
// Exact, case-sensitive id; null for an unknown id.
const ActionRule* find_action_rule(std::string_view id);
// 0-based registry position; none for an unknown id.
std::optional<std::size_t> rule_position(std::string_view id);
// The rule's metric for the key; none for an unknown id or a subject that is gone.
std::optional<ActionMetric> metric_for_rule(std::string_view id, const RuleInputs& inputs,
                                            const ActionKey& key);

// Every rule's detect in registry order, the actions concatenated.
std::vector<NextAction> detect_next_actions(const RuleInputs& inputs);

// A scored candidate: the action, its fingerprint (its identity in the action-state rows) and its
// impact from action_impact.
struct ActionCandidate {
    NextAction action;
    std::string fingerprint;
    std::uint8_t impact = 0;
};

// The stable identity of an action, the key of its stored state: the 64-bit FNV-1a hash of
// "rule" 0xFF rule 0x00 "store" 0xFF store 0x00 "app" 0xFF app 0x00 "market" 0xFF market 0x00
// "subject" 0xFF subject 0x00, where rule, app key, market and subject are in their normal form
// (normalize_key) and the store is its wire word; written as 16 lower-case hex digits.
std::string action_fingerprint(std::string_view rule, Store store, std::string_view app_key,
                               std::string_view market, std::string_view subject);

// The band of an impact: critical from 80, high from 60, medium from 35, low below. The numeric
// values are the order of the wire words.
enum class ActionBand : std::uint8_t { critical, high, medium, low };
ActionBand action_band(std::uint8_t impact);
std::string_view action_band_word(ActionBand band);

// Impact descending, then registry position (unknown rules last), then fingerprint by bytes.
void next_action_order(std::vector<ActionCandidate>& candidates);

inline constexpr std::uint32_t kMaxOpenActions = 25;

// The fingerprints of the candidates that stay visible, in candidate order, and of those among
// them that were not stored before.
struct OpenActionSelection {
    std::vector<std::string> kept;
    std::vector<std::string> added;

    bool operator==(const OpenActionSelection&) const = default;
};

// Drops every candidate superseded by another candidate with the same key and another
// fingerprint; keeps the stored survivors; admits new survivors in list order while fewer than 25
// actions are open (`open_count` counted by the caller, before this run).
OpenActionSelection select_open_actions(std::span<const ActionCandidate> candidates,
                                        const std::unordered_set<std::string>& stored,
                                        std::uint32_t open_count);

}  // namespace vorlaquin::rules
