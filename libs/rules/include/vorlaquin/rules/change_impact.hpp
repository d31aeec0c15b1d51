// Change impact: the computations behind "did a change work?". For one change of an app and one
// market the change-impact view compares a window of days before the change with one after it:
// keyword ranks, a demand-weighted search score, store traffic and ratings. The view gathers the
// histories and chooses the windows; these functions turn them into numbers and signals. Dates
// are calendar days; every window is inclusive at both ends. Pure; safe on any thread; nothing
// fails (missing data give absent values, zero counts or the signal `unknown`).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "vorlaquin/rules/rule_inputs.hpp"

namespace vorlaquin::rules {

struct ImpactWindows {
    Day before_from{};
    Day before_to{};
    Day after_from{};
    Day after_to{};
    std::uint32_t days = 0;  // length of each window
};

struct ImpactKeyword {
    std::string keyword_id;
    std::string label;
    std::vector<RankCheck> checks;  // any order
};

// The median check of a window; `ranked` false when that check was unranked (rank then holds the
// largest 32-bit value).
struct WindowRank {
    bool ranked = false;
    std::uint32_t rank = 0;
    bool operator==(const WindowRank&) const = default;
};

struct KeywordMove {
    std::string keyword_id;
    std::string label;
    std::optional<WindowRank> before;
    std::optional<WindowRank> after;
    std::int64_t change = 0;  // positive: a climb
    bool operator==(const KeywordMove&) const = default;
};

// One decimal each.
struct SearchScoreImpact {
    std::optional<double> before;
    std::optional<double> after;
    std::optional<double> change;
    bool operator==(const SearchScoreImpact&) const = default;
};

struct RankWindowSummary {
    std::uint32_t keywords = 0;
    std::uint32_t ranked = 0;
    std::uint32_t top10 = 0;
    std::uint32_t top3 = 0;
    std::optional<double> median_rank;
    std::uint32_t days_checked = 0;
    bool operator==(const RankWindowSummary&) const = default;
};

// One reading of the app's rating (the change view's own shape, without a country).
struct ImpactRatingPoint {
    std::optional<float> average;
    std::uint64_t rating_count = 0;
    Day day{};
};

struct RatingWindowSummary {
    std::uint32_t days_recorded = 0;
    std::optional<double> average;
    std::optional<double> new_per_day;
    bool operator==(const RatingWindowSummary&) const = default;
};

struct TrafficDay {
    std::uint64_t impressions = 0;
    std::uint64_t page_views = 0;
    std::uint64_t downloads = 0;
    Day day{};
};

enum class ImpactCoverage : std::uint8_t { none, partial, full };
enum class ImpactSignal : std::uint8_t { up, down, flat, unknown };

struct TrafficWindow {
    std::optional<double> impressions_per_day;
    std::optional<double> page_views_per_day;
    std::optional<double> downloads_per_day;
    std::optional<double> conversion;  // downloads / page views, at most 1
    std::uint64_t impressions = 0;
    std::uint64_t page_views = 0;
    std::uint64_t downloads = 0;
    std::uint32_t days_reported = 0;
    ImpactCoverage coverage = ImpactCoverage::none;
    bool operator==(const TrafficWindow&) const = default;
};

struct TrafficImpact {
    TrafficWindow before;
    TrafficWindow after;
    std::optional<double> downloads_change;  // relative: 0.1 is +10 %
    std::optional<double> conversion_change;
    ImpactSignal signal = ImpactSignal::unknown;
};

// The lower middle of the window's checks (unranked counting as the worst); none without a check.
std::optional<WindowRank> window_median_rank(std::span<const RankCheck> checks, Day from, Day to);

// 100 x sum(weight / log2(rank + 1)) / sum(weight) per window over the keywords checked in both,
// weights the demand frozen before the change (10 when unknown; `demands` may be shorter).
SearchScoreImpact search_score_impact(std::span<const ImpactKeyword> keywords,
                                      std::span<const std::optional<std::uint8_t>> demands,
                                      const ImpactWindows& windows);

// Distinct check days of all keywords within the window.
std::uint32_t days_checked(std::span<const ImpactKeyword> keywords, Day from, Day to);

// `ranks`: the window rank of each keyword (none when absent or unranked); `both_ranked`: the
// ranks of the keywords ranked in both windows.
RankWindowSummary rank_window(std::span<const std::optional<std::uint32_t>> ranks,
                              std::span<const double> both_ranked, std::uint32_t days_checked);

// Moves of at least 3 places: risers by change descending, fallers by change ascending; ties by
// label then keyword id; at most 5.
std::vector<KeywordMove> top_movers(std::span<const KeywordMove> moves, bool risers);

// Each windows record as (before_from, later of before_to and after_to), overlapping or adjacent
// spans merged, in start order.
std::vector<std::pair<Day, Day>> merge_day_spans(std::span<const ImpactWindows> windows);

RatingWindowSummary rating_window(std::span<const ImpactRatingPoint> points, Day from, Day to);

TrafficWindow traffic_window(std::span<const TrafficDay> days, Day from, Day to,
                             std::uint32_t expected_days);

TrafficImpact traffic_impact(std::span<const TrafficDay> days, const ImpactWindows& windows);

}  // namespace vorlaquin::rules
