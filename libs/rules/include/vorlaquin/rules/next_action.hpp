// The next-action record: one short, scored proposal about one app (push a phrase into the top 10
// of a market, reply to bad reviews, ...), with the small texts and helpers that several rules and
// the engine's next-actions workflow share. Every rule produces `NextAction` records; the engine
// scores them (action_impact), fingerprints them, orders them and reconciles them with the stored
// action states. Pure values and functions, safe on any thread; nothing here fails.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/rules/action_key.hpp"

namespace vorlaquin::rules {

// The rule's measure of the problem now (a rank, a number of findings). JSON {"label", "text",
// "value"} with a null value when the measure is unknown.
struct ActionMetric {
    std::string label;
    std::optional<double> value;
    std::string text;

    bool operator==(const ActionMetric&) const = default;
};

struct ActionEvidence {
    std::string label;
    std::string value;

    bool operator==(const ActionEvidence&) const = default;
};

void to_json(nlohmann::json& out, const ActionMetric& metric);
// Throws nlohmann's exceptions on a document of another shape.
void from_json(const nlohmann::json& in, ActionMetric& metric);
void to_json(nlohmann::json& out, const ActionEvidence& evidence);

// Where an action sends the user. The variant order is the order of the wire kinds.
struct KeywordTarget {
    std::string country;
    std::int64_t keyword_id = 0;
    bool operator==(const KeywordTarget&) const = default;
};
struct StudioTarget {
    bool operator==(const StudioTarget&) const = default;
};
struct AuditTarget {
    bool operator==(const AuditTarget&) const = default;
};
struct ReviewsTarget {
    std::optional<std::string> market;
    std::optional<std::string> search;
    bool low_stars_only = false;  // the reviews view shows 1 and 2 stars only
    bool unreplied_only = false;  // the reviews view shows reviews without a reply only
    bool operator==(const ReviewsTarget&) const = default;
};
struct ChangesTarget {
    std::int64_t event_id = 0;
    bool operator==(const ChangesTarget&) const = default;
};
struct RankingsTarget {
    bool operator==(const RankingsTarget&) const = default;
};
struct AnalyticsTarget {
    bool operator==(const AnalyticsTarget&) const = default;
};
using ActionTarget = std::variant<KeywordTarget, StudioTarget, AuditTarget, ReviewsTarget,
                                  ChangesTarget, RankingsTarget, AnalyticsTarget>;

// "keyword", "studio", "audit", "reviews", "changes", "rankings", "analytics".
std::string_view action_target_kind(const ActionTarget& target);

struct NextAction {
    ActionMetric metric;
    ActionKey key;
    std::string title;  // plain, imperative headline
    std::string why;    // one or two sentences with numbers
    std::vector<ActionEvidence> evidence;
    std::optional<std::string> country;  // lower-case code when about one market
    std::optional<std::string> locale;   // when about one listing language
    std::optional<std::string> phrase;   // when about one tracked phrase
    ActionTarget target = StudioTarget{};
    std::string rule;  // one of the registry's rule ids
    // Score inputs, meant to lie in 0..1 (action_impact clamps them).
    double value = 0;
    double urgency = 0;
    double confidence = 0;

    bool operator==(const NextAction&) const = default;
};

// round(100 x (0.45 value + 0.35 urgency + 0.2 confidence)), each factor clamped to 0..1 with NaN
// as 0, halves away from zero; at most 50 when the rule's impact is capped.
std::uint8_t action_impact(const NextAction& action, bool capped);

// label, the count as value, the count in decimal as text.
ActionMetric count_metric(std::string_view label, std::uint64_t count);

// The catalogue name of the store's market, or the country code upper-cased (ASCII) without one.
std::string market_display_name(Store store, std::string_view country);
// "{demand} of 100 (popularity)" / "... (estimate)", or "unknown" without a demand.
std::string demand_text(std::optional<std::uint8_t> demand, bool is_popularity);
// "#{rank}", or "not ranked".
std::string rank_text(std::optional<std::uint32_t> rank);
// "{score} of 100".
std::string score_text(std::uint32_t score);
// Appended to a why text when the phrase's search results are volatile (50 or more of 100).
inline constexpr std::string_view kVolatilityNote =
    " Results for this search change a lot, so the rank may move on its own.";
inline constexpr std::uint8_t kVolatileFrom = 50;

// Consecutive equal texts removed, the first of each run kept.
std::vector<std::string> dedup_adjacent(const std::vector<std::string>& texts);

// The key with the largest count; on equal counts the smallest key (byte order); empty for an
// empty map.
std::string most_common_key(const std::map<std::string, std::uint32_t>& counts);

using Day = std::chrono::sys_days;
// Calendar days from first to last counting both ends; 0 when last is before first.
std::uint32_t days_inclusive(Day first, Day last);

// The language subtag of a locale code: the text before the first "-" or "_", trimmed and ASCII
// lower-cased, with Norwegian "nb" and "nn" given as "no" ("pt_BR" -> "pt", "nb-NO" -> "no").
std::string locale_language(std::string_view locale);

// Name and score pairs (the overview's risers and fallers) by score descending in the total order
// of doubles, then name ascending.
void sort_by_score_desc(std::vector<std::pair<std::string, double>>& pairs);

// One entry of the rivals view for ordering: score descending (total order of doubles), then
// count descending, then app id ascending.
struct RivalRank {
    std::string app_id;
    double score = 0;
    std::uint64_t count = 0;
};
bool rival_order_less(const RivalRank& a, const RivalRank& b);
void rival_order(std::vector<RivalRank>& rivals);

}  // namespace vorlaquin::rules
