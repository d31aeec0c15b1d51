#include "vorlaquin/rules/change_impact.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>
#include <set>

#include "vorlaquin/base/numbers.hpp"

namespace vorlaquin::rules {
namespace {

constexpr std::uint32_t kUnranked = std::numeric_limits<std::uint32_t>::max();
constexpr double kUnknownDemandWeight = 10.0;
constexpr std::int64_t kMoverPlaces = 2;
constexpr std::size_t kMaxMovers = 5;

double round1(double x) {
    return round_one_decimal(x);
}

bool in_window(Day day, Day from, Day to) {
    return day >= from && day <= to;
}

double median_of(std::vector<double> values) {
    std::sort(values.begin(), values.end(),
              [](double a, double b) { return std::strong_order(a, b) < 0; });
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}

// A single-precision average as the decimal it was written as (4.7f reads as 4.7, not
// 4.699999809...).
double shortest_decimal(float value) {
    return widen_float(value);
}

ImpactSignal change_signal(double change) {
    if (change >= 0.1) return ImpactSignal::up;
    if (change <= -0.1) return ImpactSignal::down;
    return ImpactSignal::flat;
}

std::optional<double> relative_change(std::optional<double> before, std::optional<double> after) {
    if (!before || !after || !(*before > 0)) return std::nullopt;
    return (*after - *before) / *before;
}

// Rows: downloads signal; columns: conversion signal (up, down, flat, unknown).
constexpr ImpactSignal kCombined[4][4] = {
    {ImpactSignal::up, ImpactSignal::flat, ImpactSignal::up, ImpactSignal::up},
    {ImpactSignal::flat, ImpactSignal::down, ImpactSignal::down, ImpactSignal::down},
    {ImpactSignal::up, ImpactSignal::down, ImpactSignal::flat, ImpactSignal::flat},
    {ImpactSignal::up, ImpactSignal::down, ImpactSignal::flat, ImpactSignal::unknown},
};

}  // namespace

std::optional<WindowRank> window_median_rank(std::span<const RankCheck> checks, Day from, Day to) {
    std::vector<std::uint32_t> ranks;
    for (const auto& check : checks) {
        if (in_window(check.day, from, to)) ranks.push_back(check.ranked ? check.rank : kUnranked);
    }
    if (ranks.empty()) return std::nullopt;
    std::stable_sort(ranks.begin(), ranks.end());
    const std::uint32_t value = ranks[(ranks.size() - 1) / 2];
    return WindowRank{value != kUnranked, value};
}

SearchScoreImpact search_score_impact(std::span<const ImpactKeyword> keywords,
                                      std::span<const std::optional<std::uint8_t>> demands,
                                      const ImpactWindows& windows) {
    double weights = 0;
    double before_sum = 0;
    double after_sum = 0;
    bool any = false;
    for (std::size_t k = 0; k < keywords.size(); ++k) {
        const auto before =
            window_median_rank(keywords[k].checks, windows.before_from, windows.before_to);
        const auto after =
            window_median_rank(keywords[k].checks, windows.after_from, windows.after_to);
        if (!before || !after) continue;
        any = true;
        const double weight = k < demands.size() && demands[k] ? *demands[k] : kUnknownDemandWeight;
        weights += weight;
        if (before->ranked) before_sum += weight / std::log2(before->rank + 1.0);
        if (after->ranked) after_sum += weight / std::log2(after->rank + 1.0);
    }
    if (!any) return {};
    // Keywords of weight 0 alone leave nothing to divide by: both scores are 0.
    const double before_score = weights > 0 ? round1(100.0 * before_sum / weights) : 0.0;
    const double after_score = weights > 0 ? round1(100.0 * after_sum / weights) : 0.0;
    return {before_score, after_score, round1(after_score - before_score)};
}

std::uint32_t days_checked(std::span<const ImpactKeyword> keywords, Day from, Day to) {
    std::set<Day> seen;
    for (const auto& keyword : keywords) {
        for (const auto& check : keyword.checks) {
            if (in_window(check.day, from, to)) seen.insert(check.day);
        }
    }
    return static_cast<std::uint32_t>(seen.size());
}

RankWindowSummary rank_window(std::span<const std::optional<std::uint32_t>> ranks,
                              std::span<const double> both_ranked, std::uint32_t days_checked) {
    RankWindowSummary summary;
    summary.keywords = static_cast<std::uint32_t>(ranks.size());
    for (const auto& rank : ranks) {
        if (!rank) continue;
        ++summary.ranked;
        if (*rank <= 10) ++summary.top10;
        if (*rank <= 3) ++summary.top3;
    }
    if (!both_ranked.empty()) {
        summary.median_rank = median_of({both_ranked.begin(), both_ranked.end()});
    }
    summary.days_checked = days_checked;
    return summary;
}

std::vector<KeywordMove> top_movers(std::span<const KeywordMove> moves, bool risers) {
    std::vector<KeywordMove> out;
    for (const auto& move : moves) {
        if (risers ? move.change > kMoverPlaces : move.change < -kMoverPlaces) out.push_back(move);
    }
    std::stable_sort(out.begin(), out.end(), [risers](const KeywordMove& a, const KeywordMove& b) {
        if (a.change != b.change) return risers ? a.change > b.change : a.change < b.change;
        if (a.label != b.label) return a.label < b.label;
        return a.keyword_id < b.keyword_id;
    });
    if (out.size() > kMaxMovers) out.resize(kMaxMovers);
    return out;
}

std::vector<std::pair<Day, Day>> merge_day_spans(std::span<const ImpactWindows> windows) {
    std::vector<std::pair<Day, Day>> spans;
    for (const auto& w : windows)
        spans.emplace_back(w.before_from, std::max(w.before_to, w.after_to));
    std::stable_sort(spans.begin(), spans.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<Day, Day>> merged;
    for (const auto& span : spans) {
        if (!merged.empty()) {
            const Day end = merged.back().second;
            const Day next = end == Day::max() ? end : end + std::chrono::days(1);
            if (span.first <= next) {
                merged.back().second = std::max(end, span.second);
                continue;
            }
        }
        merged.push_back(span);
    }
    return merged;
}

RatingWindowSummary rating_window(std::span<const ImpactRatingPoint> points, Day from, Day to) {
    std::vector<const ImpactRatingPoint*> inside;
    for (const auto& p : points) {
        if (in_window(p.day, from, to)) inside.push_back(&p);
    }
    RatingWindowSummary summary;
    summary.days_recorded = static_cast<std::uint32_t>(inside.size());
    if (inside.empty()) return summary;
    std::stable_sort(inside.begin(), inside.end(),
                     [](const auto* a, const auto* b) { return a->day < b->day; });
    const ImpactRatingPoint& first = *inside.front();
    const ImpactRatingPoint& last = *inside.back();
    if (last.day > first.day) {
        const double gained = std::max(
            static_cast<double>(last.rating_count) - static_cast<double>(first.rating_count), 0.0);
        summary.new_per_day = gained / static_cast<double>((last.day - first.day).count());
    }
    for (auto it = inside.rbegin(); it != inside.rend(); ++it) {
        if ((*it)->average) {
            summary.average = shortest_decimal(*(*it)->average);
            break;
        }
    }
    return summary;
}

TrafficWindow traffic_window(std::span<const TrafficDay> days, Day from, Day to,
                             std::uint32_t expected_days) {
    TrafficWindow window;
    std::set<Day> seen;
    for (const auto& d : days) {
        if (!in_window(d.day, from, to)) continue;
        seen.insert(d.day);
        window.impressions += d.impressions;
        window.page_views += d.page_views;
        window.downloads += d.downloads;
    }
    window.days_reported = static_cast<std::uint32_t>(seen.size());
    if (window.days_reported > 0) {
        const double n = window.days_reported;
        window.impressions_per_day = static_cast<double>(window.impressions) / n;
        window.page_views_per_day = static_cast<double>(window.page_views) / n;
        window.downloads_per_day = static_cast<double>(window.downloads) / n;
        window.coverage =
            window.days_reported < expected_days ? ImpactCoverage::partial : ImpactCoverage::full;
    }
    if (window.page_views > 0) {
        window.conversion = std::min(
            static_cast<double>(window.downloads) / static_cast<double>(window.page_views), 1.0);
    }
    return window;
}

TrafficImpact traffic_impact(std::span<const TrafficDay> days, const ImpactWindows& windows) {
    TrafficImpact impact;
    impact.before = traffic_window(days, windows.before_from, windows.before_to, windows.days);
    impact.after = traffic_window(days, windows.after_from, windows.after_to, windows.days);
    impact.downloads_change =
        relative_change(impact.before.downloads_per_day, impact.after.downloads_per_day);
    impact.conversion_change = relative_change(impact.before.conversion, impact.after.conversion);

    const auto needed = std::max<std::uint32_t>((windows.days + 1) / 2, 3);
    if (impact.before.days_reported < needed || impact.after.days_reported < needed) {
        impact.signal = ImpactSignal::unknown;
        return impact;
    }
    ImpactSignal downloads = ImpactSignal::unknown;
    if (impact.before.downloads + impact.after.downloads >= 20) {
        if (impact.downloads_change) {
            downloads = change_signal(*impact.downloads_change);
        } else if (impact.after.downloads > 0) {
            downloads = ImpactSignal::up;
        }
    }
    ImpactSignal conversion = ImpactSignal::unknown;
    if (impact.before.page_views >= 100 && impact.after.page_views >= 100 &&
        impact.conversion_change) {
        conversion = change_signal(*impact.conversion_change);
    }
    impact.signal = kCombined[static_cast<int>(downloads)][static_cast<int>(conversion)];
    return impact;
}

}  // namespace vorlaquin::rules
