// The phrase key every popularity source matches phrases by, the phrase-list operations built on
// it, and the rule that turns a search volume into a popularity score. Pure functions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vorlaquin/popularity/source.hpp"

namespace vorlaquin::popularity {

// Runs of Unicode white space become one space, the ends are trimmed, and the result is
// lower-cased with full Unicode lower-casing. Two phrases are the same phrase when their keys
// are equal; a blank text gives "".
std::string collapse_whitespace(std::string_view text);

// The phrases in order without blank ones and without repeats of a key, each kept as written
// (the first of a key wins). Linear in the number of phrases.
std::vector<std::string> unique_query_phrases(const std::vector<std::string>& phrases);

// The asked phrases, in order and as written, whose key is the key of no row's phrase.
std::vector<std::string> unreported_phrases(const std::vector<std::string>& asked,
                                            const std::vector<PopularityRow>& rows);

// A value a source reported for a phrase key: its own number and the 0-100 score.
struct ReportedValue {
    double raw = 0;
    std::uint8_t score = 0;
};

// The Apple Ads rows of one fetch: for each asked phrase (from unique_query_phrases), in order,
// whose key has a reported value, a row with the phrase as asked, the market and the fetch time.
std::vector<PopularityRow> rows_for_reported_phrases(
    const std::vector<std::string>& asked,
    const std::unordered_map<std::string, ReportedValue>& reported, std::string_view country,
    Store store, UtcTime fetched_at);

// 0 for a value that is not finite or not above 0; else round(log10(v + 1) / log10(10^7 + 1)
// * 100), halves away from zero, at most 100. 1 gives 4, 1,000 gives 43, 10^7 gives 100.
std::uint8_t volume_to_score(double volume);

}  // namespace vorlaquin::popularity
