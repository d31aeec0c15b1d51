// Numeric conventions shared by the price rules: rounding half away from zero, saturating
// conversions to hundredths, and the one "nearest price point" rule.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>

namespace vorlaquin::rules::price_detail {

// Distances within this much count as equal.
inline constexpr double kEpsilon = 1e-6;

// A double to a signed 64-bit whole number: half away from zero, saturating, NaN gives 0.
inline std::int64_t saturating_round(double v) {
    if (std::isnan(v)) return 0;
    const double r = std::round(v);
    // 2^63 is exact in a double; anything at or above it does not fit.
    if (r >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (r < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

inline std::int64_t to_hundredths(double amount) {
    return saturating_round(amount * 100.0);
}

inline bool is_positive_finite(double v) {
    return std::isfinite(v) && v > 0.0;
}

// Rounds to the currency unit (1 or 0.01), half away from zero, and never below one unit.
inline double round_to_unit_at_least_one(double amount, bool whole_currency) {
    if (whole_currency) return std::max(std::round(amount), 1.0);
    return std::max(std::round(amount * 100.0) / 100.0, 0.01);
}

// The point nearest `target`: NaN points are skipped; a later point wins only when it is nearer by
// more than kEpsilon, or equally near (within kEpsilon) and lower.
inline std::optional<double> nearest_point(std::span<const double> points, double target) {
    std::optional<double> best;
    for (double p : points) {
        if (std::isnan(p)) continue;
        if (!best) {
            best = p;
            continue;
        }
        const double d = std::abs(p - target);
        const double bd = std::abs(*best - target);
        if (d < bd - kEpsilon || (std::abs(d - bd) <= kEpsilon && p < *best)) best = p;
    }
    return best;
}

}  // namespace vorlaquin::rules::price_detail
