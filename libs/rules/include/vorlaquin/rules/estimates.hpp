// Page-level estimates of a search phrase: from one store result page alone, the phrase's search
// volume (demand, 0..100) and its difficulty (how hard the top 10 is to reach, 0..100), the counts
// stored beside an estimate, and two small lookups (an app's rank in a result list, a phrase's
// position among autocomplete suggestions).
//
// Callers hand a result page over as a `SerpPage` that borrows their own records (the store
// clients' search result, a stored snapshot's phrase, result ids and `top` apps). Every function is
// pure, keeps no state and may run on any thread; none fails. Phrase matching reads the installed
// generic-word set (text_fold.hpp), so callers install the scoring tables' words first.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vorlaquin/base/app_summary.hpp"

namespace vorlaquin::rules {

// One store result page, borrowed for the length of a call: the ids in store order (a rank is a
// 1-based position here) and the apps whose details the page carries, in result order.
struct SerpPage {
    std::string_view phrase;
    std::span<const std::string> result_ids;
    std::span<const AppSummary> results;
};

// Both values present or both absent.
struct SerpEstimate {
    std::optional<std::uint8_t> volume;
    std::optional<std::uint8_t> difficulty;

    bool operator==(const SerpEstimate&) const = default;
};

struct SerpDifficulty {
    bool usable = false;  // false when no result had a usable weight (a page without results)
    std::uint8_t difficulty = 0;

    bool operator==(const SerpDifficulty&) const = default;
};

// The three counts of the stored estimate inputs; the caller adds its autocomplete outcome and the
// density it used to make the full record.
struct EstimateCounts {
    std::uint32_t result_count = 0;    // result ids of the page, saturated at 2^32 - 1
    std::uint32_t top_considered = 0;  // min(result ids, 10)
    std::uint32_t with_details = 0;    // of those first ids, how many have details on the page

    bool operator==(const EstimateCounts&) const = default;
};

// The size of an app in every page-level estimate: its rating count, or with `use_installs`
// sqrt(ratings x installs / 60) when both are positive, else the larger of the two.
double app_weight(const AppSummary& app, bool use_installs);

// The difficulty of the page's top 10: the match-weighted median app size, divided by the market
// density (clamped to 0.001..1; NaN counts as 1), on a log scale to 0..100.
SerpDifficulty serp_difficulty(const SerpPage& page, bool use_installs, double density);

// Volume and difficulty of one page. A page with neither ids nor results gives 0 and 0; ids
// without results give both absent. `excluded_ids` (the owner's own apps, say) do not count
// towards the volume but still use up one of the 50 results read. `density` is the market's store
// density relative to the US, 1.0 when unknown.
SerpEstimate estimate_difficulty(const SerpPage& page, bool use_installs,
                                 std::span<const std::string> excluded_ids, double density);

// With `rated_only`, only apps with at least one rating count as having details.
EstimateCounts estimate_input_counts(const SerpPage& page, bool rated_only);

// The 1-based position of the first id equal to `app_id` byte for byte; none when absent.
std::optional<std::uint32_t> rank_in_results(std::span<const std::string> result_ids,
                                             std::string_view app_id);

// The 1-based position of the first suggestion equal to the phrase under normalize_key.
std::optional<std::uint32_t> autocomplete_position(std::string_view phrase,
                                                   std::span<const std::string> suggestions);

// A market's store density: the median over apps shown in both markets of (size here / size in
// the reference market), sizes by app_weight with installs for Google Play apps; clamped to
// 0.001..1. Absent with fewer than 5 shared apps.
std::optional<double> shared_app_density(std::span<const AppSummary> market_apps,
                                         std::span<const AppSummary> reference_apps);

}  // namespace vorlaquin::rules
