// Brand searches and the helpers around them. A phrase that people type to find one particular app
// cannot be won by anybody else however well a listing matches it: detect_brand_search recognises
// such a phrase from its stored search results, names the leading app and estimates how hard the
// phrase would be without it. brand_from_app_name cuts an app name down to its brand.
//
// Pure functions of their arguments and of the installed generic-word set (text_fold.hpp); safe on
// any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>

#include <nlohmann/json_fwd.hpp>

namespace vorlaquin::rules {

// The fields of one search result that these rules read, borrowed from the store clients' app
// summary; the texts must outlive the call.
struct SearchResultApp {
    std::string_view id;
    std::string_view name;
    std::optional<std::string_view> subtitle;
    std::optional<std::string_view> developer;
    std::uint64_t rating_count = 0;
    std::optional<std::uint64_t> installs;  // Google Play only
};

// One stored search of a phrase in a market: results in rank order, best first.
struct SearchResults {
    std::string_view phrase;
    bool google_play = false;  // false for the App Store
    std::span<const SearchResultApp> results;
};

// A recognised brand search. On the wire in camelCase: leaderId, leaderName, leaderRatings,
// difficultyWithoutLeader (null when unknown).
struct BrandSearchInfo {
    std::string leader_id;
    std::string leader_name;
    std::uint64_t leader_ratings = 0;
    std::optional<std::uint8_t> difficulty_without_leader;

    bool operator==(const BrandSearchInfo&) const = default;
};

void to_json(nlohmann::json& j, const BrandSearchInfo& info);

// Whether the phrase is a search for the first result's brand. `own_app_ids` are the store ids of
// the user's own apps (never reported as a brand to avoid); `scale` is the market's audience factor
// (1.0 for the reference market).
std::optional<BrandSearchInfo> detect_brand_search(const SearchResults& search,
                                                   std::span<const std::string> own_app_ids,
                                                   double scale);

// The 0-100 difficulty of a result list: the weighted median audience of the first 10 results
// (weighted by how well their names carry the phrase) on a logarithmic scale. Nullopt without
// results.
std::optional<std::uint8_t> difficulty_from_results(const SearchResults& search, double scale);

// Whether the app name's first folded word equals the phrase words joined without separator (one
// edit allowed for phrases of 5 characters or more).
bool name_matches_phrase(std::string_view app_name, std::span<const std::string> phrase_words);

// Levenshtein distance counted in Unicode characters.
std::size_t edit_distance(std::string_view a, std::string_view b);

// The brand part of an app name: the text before the first separator (":", " - ", " – ", " — ",
// " | "), without trailing punctuation or symbols. Empty when nothing is left.
std::string brand_from_app_name(std::string_view name);

// Whether a word can be offered in a phrase idea: two characters or more, not only digits, not a
// generic word, and (when `excluded` is not empty) its singular is not excluded.
bool is_usable_phrase_word(std::string_view word, const std::unordered_set<std::string>& excluded);

// Whether a listing word qualifies as an untracked word of the board, `brand` holding the brand's
// words: the same test as a phrase-idea word.
inline bool word_qualifies(std::string_view word, const std::unordered_set<std::string>& brand) {
    return is_usable_phrase_word(word, brand);
}

}  // namespace vorlaquin::rules
