#include "vorlaquin/rules/overview_ranks.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorlaquin::rules {
namespace {

std::uint32_t saturating_u32(std::uint64_t n) {
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

constexpr std::uint32_t kUnrankedPlace = 251;
constexpr std::size_t kMaxMoves = 10;
constexpr std::size_t kMaxNearTop = 15;

std::int64_t capped(std::optional<std::uint32_t> rank) {
    return rank && *rank <= 250 ? *rank : kUnrankedPlace;
}

// A visibility as shown: a search that shows the app at all never reads 0.
double shown_visibility(double value) {
    if (!(value > 0.0)) return 0.0;
    if (value >= 0.95) return std::round(value);
    return std::max(std::round(value * 10.0) / 10.0, 0.1);
}

}  // namespace

std::optional<std::optional<std::uint32_t>> rank_on_day(const PairHistory& pair, Day day) {
    const auto after =
        std::upper_bound(pair.history.begin(), pair.history.end(), day,
                         [](Day d, const std::pair<Day, std::optional<std::uint32_t>>& entry) {
                             return d < entry.first;
                         });
    if (after == pair.history.begin()) return std::nullopt;
    return std::prev(after)->second;
}

OverviewTotals rank_visibility_on_day(std::span<const PairHistory> pairs, Day day,
                                      std::optional<std::span<const CurvePoint>> curve) {
    OverviewTotals totals;
    std::uint64_t checked = 0, ranked = 0, top10 = 0, top3 = 0;
    double rank_sum = 0, weights = 0, weighted = 0;
    for (const auto& pair : pairs) {
        const auto rank = rank_on_day(pair, day);
        if (!rank) continue;
        ++checked;
        const double weight = static_cast<double>(pair.demand) + 1.0;
        weights += weight;
        if (curve) weighted += weight * attention_share(*rank, *curve);
        if (!*rank) continue;
        ++ranked;
        rank_sum += **rank;
        if (**rank <= 10) ++top10;
        if (**rank <= 3) ++top3;
    }
    totals.checked = saturating_u32(checked);
    totals.ranked = saturating_u32(ranked);
    totals.top10 = saturating_u32(top10);
    totals.top3 = saturating_u32(top3);
    if (ranked > 0) totals.avg_rank = rank_sum / static_cast<double>(ranked);
    if (checked > 0 && curve) {
        totals.visibility = shown_visibility(std::clamp(100.0 * weighted / weights, 0.0, 100.0));
    }
    return totals;
}

RankMoves rank_moves(std::span<const PairHistory> pairs, Day earlier, Day later,
                     std::optional<std::span<const CurvePoint>> curve) {
    RankMoves moves;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const auto before = rank_on_day(pairs[i], earlier);
        const auto after = rank_on_day(pairs[i], later);
        if (!before || !after) continue;
        const std::int64_t change = capped(*before) - capped(*after);
        if (change == 0) continue;
        const double weight = static_cast<double>(pairs[i].demand) + 1.0;
        const double score =
            curve ? weight * (attention_share(*after, *curve) - attention_share(*before, *curve))
                  : weight * static_cast<double>(change);
        RankMove move{*before, *after, i, change, score};
        (change > 0 ? moves.risers : moves.fallers).push_back(move);
    }
    std::sort(moves.risers.begin(), moves.risers.end(), [](const RankMove& a, const RankMove& b) {
        if (a.score != b.score) return a.score > b.score;
        if (a.change != b.change) return a.change > b.change;
        return a.pair < b.pair;
    });
    std::sort(moves.fallers.begin(), moves.fallers.end(), [](const RankMove& a, const RankMove& b) {
        if (a.score != b.score) return a.score < b.score;
        if (a.change != b.change) return a.change < b.change;
        return a.pair < b.pair;
    });
    if (moves.risers.size() > kMaxMoves) moves.risers.resize(kMaxMoves);
    if (moves.fallers.size() > kMaxMoves) moves.fallers.resize(kMaxMoves);
    return moves;
}

std::vector<NearTop> near_top_phrases(std::span<const PairHistory> pairs, Day day) {
    std::vector<NearTop> near;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i].demand == 0) continue;
        const auto rank = rank_on_day(pairs[i], day);
        if (!rank || !*rank || **rank < 11 || **rank > 30) continue;
        const double score = pairs[i].demand * static_cast<double>(31 - **rank) / 20.0;
        near.push_back({i, score, **rank});
    }
    std::sort(near.begin(), near.end(), [](const NearTop& a, const NearTop& b) {
        if (a.score != b.score) return a.score > b.score;
        if (a.rank != b.rank) return a.rank < b.rank;
        return a.pair < b.pair;
    });
    if (near.size() > kMaxNearTop) near.resize(kMaxNearTop);
    return near;
}

}  // namespace vorlaquin::rules
