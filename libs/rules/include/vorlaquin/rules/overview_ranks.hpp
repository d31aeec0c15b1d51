// The rank measures of the overview dashboard and the per-app insights, over an app's tracked
// keyword x market pairs: visibility and counts on a day, the biggest rank moves between two days,
// and the phrases closest to the top 10. Visibility weighs each rank by the share of a search's
// attention it receives (the audit tuning's `visibility` curve); without a curve it is not
// computed. Pure; nothing fails: empty input gives zero counts and empty lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "vorlaquin/base/time.hpp"
#include "vorlaquin/rules/audit_tables.hpp"

namespace vorlaquin::rules {

// One tracked keyword in one market.
struct PairHistory {
    // Ascending by day; an entry without a rank: checked, not ranked. Ranks start at 1.
    std::vector<std::pair<Day, std::optional<std::uint32_t>>> history;
    std::uint8_t demand = 0;  // 0..100: the real popularity, else the estimated volume
};

struct OverviewTotals {
    std::optional<double> avg_rank;    // plain mean of the ranked pairs
    std::optional<double> visibility;  // 0..100; none without a curve or without data
    std::uint32_t checked = 0;         // pairs with data for the day
    std::uint32_t ranked = 0;
    std::uint32_t top10 = 0;
    std::uint32_t top3 = 0;
    bool operator==(const OverviewTotals&) const = default;
};

struct RankMove {
    std::optional<std::uint32_t> before;
    std::optional<std::uint32_t> after;
    std::size_t pair = 0;     // index in the input list
    std::int64_t change = 0;  // places climbed (negative: fell)
    double score = 0;
    bool operator==(const RankMove&) const = default;
};

struct RankMoves {
    std::vector<RankMove> risers;   // at most 10, biggest gain first
    std::vector<RankMove> fallers;  // at most 10, biggest loss first
};

struct NearTop {
    std::size_t pair = 0;
    double score = 0;
    std::uint32_t rank = 0;
    bool operator==(const NearTop&) const = default;
};

// The pair's rank on a day: that of its latest entry on or before the day. The outer optional is
// empty when the pair has no entry by then (no data).
std::optional<std::optional<std::uint32_t>> rank_on_day(const PairHistory& pair, Day day);

OverviewTotals rank_visibility_on_day(std::span<const PairHistory> pairs, Day day,
                                      std::optional<std::span<const CurvePoint>> curve);

// Pairs with data on both days whose rank changed; a missing rank and any rank past 250 count as
// 251 for the change.
RankMoves rank_moves(std::span<const PairHistory> pairs, Day earlier, Day later,
                     std::optional<std::span<const CurvePoint>> curve);

// Pairs with demand ranked 11..30 on the day, scored demand x (31 - rank) / 20; at most 15.
std::vector<NearTop> near_top_phrases(std::span<const PairHistory> pairs, Day day);

}  // namespace vorlaquin::rules
