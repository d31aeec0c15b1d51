// Builders of rule inputs for the next-action rule tests.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "vorlaquin/base/time.hpp"
#include "vorlaquin/rules/action_registry.hpp"
#include "vorlaquin/rules/action_rules.hpp"
#include "vorlaquin/rules/listing_actions.hpp"

namespace vorlaquin::rules {

inline void PrintTo(const ActionEvidence& e, std::ostream* os) {
    *os << "{\"" << e.label << "\", \"" << e.value << "\"}";
}

}  // namespace vorlaquin::rules

namespace vorlaquin::rules::testing {

inline Day day(const char* text) {
    return *parse_day(text);
}
inline const Day kToday = day("2025-03-20");
inline Day days_ago(int n) {
    return kToday - std::chrono::days(n);
}

inline RuleInputs inputs(Store store = Store::apple) {
    RuleInputs in;
    in.store = store;
    in.today = kToday;
    in.app_id = "own";
    in.change_days = std::vector<Day>{};
    return in;
}

inline PhraseRow phrase(std::string country, std::string text, std::int64_t keyword_id = 1) {
    PhraseRow row;
    row.country = std::move(country);
    row.phrase = std::move(text);
    row.keyword_id = keyword_id;
    row.tracked_since = days_ago(100);
    return row;
}

inline RankCheck check(int days_back, std::optional<std::uint32_t> rank) {
    return {days_ago(days_back), rank.has_value(), rank.value_or(0)};
}

inline std::vector<SerpEntry> results(const std::vector<std::string>& ids) {
    std::vector<SerpEntry> out;
    for (const auto& id : ids) out.push_back({id, "App " + id});
    return out;
}

// Every action of one rule, so a test sees exactly what that rule proposes.
inline std::vector<NextAction> of_rule(const std::vector<NextAction>& actions,
                                       std::string_view rule) {
    std::vector<NextAction> out;
    for (const auto& a : actions) {
        if (a.rule == rule) out.push_back(a);
    }
    return out;
}

using Evidence = std::vector<ActionEvidence>;

}  // namespace vorlaquin::rules::testing
