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

// The canonical form of a keyword or phrase, used by every comparison of keywords and AI-answer
// phrases: runs of Unicode White_Space collapsed to one space, both ends trimmed, every letter
// lower-cased with the full Unicode mapping (a word-final capital sigma becomes the final sigma,
// U+0130 expands). An empty or all-space text gives an empty text. Idempotent.
std::string normalize_phrase(std::string_view text);

// The normal form of an action's market and subject: the phrase normal form.
std::string normalize_key(std::string_view text);

// The key of a market (a country code, empty for the whole app) and a subject, each normalised.
ActionKey action_key(std::string_view market, std::string_view subject);

}  // namespace vorlaquin::rules
