// The final review's guard of the searches a locale wins: a title or subtitle fix that would drop
// a word of a search the app ranks for, or of a measured winning search, in that locale's market
// is refused; its changes are marked not applied and a look names the words and the searches.
// Pure, in memory.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/engine/optimizer/records.hpp"
#include "vorlaquin/engine/optimizer/review/review_rules.hpp"

namespace vorlaquin::engine {

struct LocaleSearches {
    std::vector<std::string> ranked;
    std::vector<std::string> winning;
};
// Keyed by the ASCII-lower-cased locale.
using LocaleSearchMap = std::map<std::string, LocaleSearches>;

// For each fixed (locale, field): the locale's other short name fields (title, subtitle, keyword
// field, short description), each the fix's after-text when fixed, joined with a line feed.
std::map<FixKey, std::string> sibling_texts(const OptimizerDoc& doc, const ReviewFixes& fixes);

// The phrase tokens found in `before` and not in `after`, first met first, each once; a token of
// a script written without spaces is found inside the text's joined words.
std::vector<std::string> lost_search_words(std::string_view before, std::string_view after,
                                           const std::vector<std::string>& phrases);

// The phrases sharing a token with `lost`, each between double quotes.
std::vector<std::string> searches_sharing_words(const std::vector<std::string>& phrases,
                                                const std::vector<std::string>& lost);

// "the {label} {phrases}", singular or plural; none without phrases.
std::optional<std::string> describe_searches(const std::vector<std::string>& quoted,
                                             std::string_view singular, std::string_view plural);

struct SearchRefusal {
    std::string locale;
    rules::ListingField field = rules::ListingField::title;
    std::string message;
};

// The title and subtitle fixes that would drop a guarded word, in key order.
std::vector<SearchRefusal> winning_search_refusals(const ReviewFixes& fixes,
                                                   const LocaleSearchMap& searches,
                                                   const std::map<FixKey, std::string>& siblings);

// The outcome without the refused fixes; their changes not applied, a look for each.
ReviewOutcome guard_winning_searches(ReviewOutcome outcome, const LocaleSearchMap& searches,
                                     const std::map<FixKey, std::string>& siblings);

}  // namespace vorlaquin::engine
