// What a next action is about: a market key and a subject key, both normalised so that the same
// phrase or subject written with other spacing or letter case gives the same key. Together with the
// rule id the key identifies an action across runs (the action-state rows store both halves).
// Pure functions, safe on any thread.
#pragma once

#include <string>
#include <string_view>

namespace vorlaquin::rules {

struct ActionKey {
    std::string market;   // lower-case country code, or empty for an app-wide action
    std::string subject;  // the phrase or a fixed subject word ("rating", "release", ...)

    bool operator==(const ActionKey&) const = default;
};

// Runs of Unicode white space collapsed to one space, both ends trimmed, every letter lower-cased
// (full Unicode lower-case mapping). An empty or all-space text gives an empty text.
std::string normalize_key(std::string_view text);

// The key of a market (a country code, empty for the whole app) and a subject, each normalised.
ActionKey action_key(std::string_view market, std::string_view subject);

}  // namespace vorlaquin::rules
