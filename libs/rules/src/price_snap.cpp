#include "vorlaquin/rules/price_snap.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "price_math.hpp"

namespace vorlaquin::rules {

namespace {

using price_detail::kEpsilon;
using price_detail::to_hundredths;

// One band of natural amounts, in hundredths: a in [from, to) is natural when a - e is a whole
// multiple of step for one of the endings e.
struct EndingRow {
    std::int64_t from;
    std::int64_t to;
    std::int64_t step;
    std::array<std::int64_t, 2> endings;
    std::size_t ending_count;
};

constexpr std::int64_t kUnbounded = 1'000'000'000'000'000;  // 10^15 hundredths

constexpr std::int64_t pow10(int n) {
    std::int64_t v = 1;
    for (int i = 0; i < n; ++i) v *= 10;
    return v;
}

constexpr EndingRow row(std::int64_t from, std::int64_t to, std::int64_t step, std::int64_t e) {
    return {from, to, step, {e, 0}, 1};
}
constexpr EndingRow row(std::int64_t from, std::int64_t to, std::int64_t step, std::int64_t e1,
                        std::int64_t e2) {
    return {from, to, step, {e1, e2}, 2};
}

constexpr std::array kCents99 = {
    row(0, 1000, 100, 49, 99),
    row(1000, 10000, 100, 99),
    row(10000, kUnbounded, 1000, 999),
};
constexpr std::array kCents90 = {
    row(0, 1000, 100, 50, 90),
    row(1000, 10000, 100, 90),
    row(10000, kUnbounded, 1000, 990),
};
constexpr std::array kWhole9 = {
    row(100, 1000, 100, 0),
    row(1000, 10000, 1000, 900),
    row(10000, 100000, 5000, 4900),
    row(100000, kUnbounded, 10000, 9900),
};
constexpr std::array kWhole90 = {
    row(100, 10000, 1000, 0),
    row(10000, 100000, 10000, 9000),
    row(100000, kUnbounded, 50000, 49000),
};

// Two significant digits: whole units below 100, then one decade per row up to 10^14 hundredths.
constexpr std::array<EndingRow, 12> make_round_rows() {
    std::array<EndingRow, 12> rows{};
    rows[0] = row(100, 1000, 100, 0);
    rows[1] = row(1000, 10000, 100, 0);
    for (int i = 2; i < 12; ++i) rows[i] = row(pow10(i + 2), pow10(i + 3), pow10(i + 1), 0);
    return rows;
}
constexpr std::array kRound = make_round_rows();

std::span<const EndingRow> rows_of(PriceStyle style) {
    switch (style) {
        case PriceStyle::cents99:
            return kCents99;
        case PriceStyle::cents90:
            return kCents90;
        case PriceStyle::whole9:
            return kWhole9;
        case PriceStyle::whole90:
            return kWhole90;
        case PriceStyle::round:
            return kRound;
    }
    return {};
}

constexpr std::array<std::string_view, 5> kStyleNames = {"cents99", "cents90", "whole9", "whole90",
                                                         "round"};

// Floor and ceiling of n / d for d > 0, exact for negative n.
std::int64_t floor_div(std::int64_t n, std::int64_t d) {
    std::int64_t q = n / d;
    if (n % d != 0 && n < 0) --q;
    return q;
}
std::int64_t ceil_div(std::int64_t n, std::int64_t d) {
    std::int64_t q = n / d;
    if (n % d != 0 && n > 0) ++q;
    return q;
}

bool row_admits(const EndingRow& r, std::int64_t a) {
    if (a < r.from || a >= r.to) return false;
    for (std::size_t i = 0; i < r.ending_count; ++i) {
        std::int64_t rem = (a - r.endings[i]) % r.step;
        if (rem < 0) rem += r.step;
        if (rem == 0) return true;
    }
    return false;
}

// The natural amounts of the style in [lo, hi] (hundredths) that can be nearest to target: for each
// row and ending only the few around the target, which is all the nearest-with-ties choice needs.
std::vector<std::int64_t> candidates_near(PriceStyle style, std::int64_t lo, std::int64_t hi,
                                          double target) {
    std::vector<std::int64_t> out;
    const double target_h = target * 100.0;
    for (const EndingRow& r : rows_of(style)) {
        if (!(r.from <= hi && lo < r.to)) continue;
        const std::int64_t low = std::max(lo, r.from);
        const std::int64_t high = std::min(hi, r.to - 1);
        if (low > high) continue;
        for (std::size_t i = 0; i < r.ending_count; ++i) {
            const std::int64_t e = r.endings[i];
            const std::int64_t k_first = ceil_div(low - e, r.step);
            const std::int64_t k_last = floor_div(high - e, r.step);
            if (k_first > k_last) continue;
            const std::int64_t k_near = std::clamp(
                price_detail::saturating_round(
                    std::floor((target_h - static_cast<double>(e)) / static_cast<double>(r.step))),
                k_first, k_last);
            // k_near is the last at or below the target up to floating-point error; one more on
            // each side covers that error.
            for (std::int64_t k = std::max(k_first, k_near - 1); k <= std::min(k_last, k_near + 2);
                 ++k) {
                out.push_back(e + k * r.step);
            }
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

double fallback_snap(bool whole_currency, double target, double cap) {
    const double unit = whole_currency ? 1.0 : 0.01;
    double r = std::round(target / unit) * unit;
    if (r > cap + kEpsilon) r = std::floor(cap / unit) * unit;
    r = std::max(r, unit);
    return std::round(r * 100.0) / 100.0;
}

}  // namespace

std::optional<PriceStyle> parse_price_style(std::string_view word) {
    for (std::size_t i = 0; i < kStyleNames.size(); ++i) {
        if (kStyleNames[i] == word) return static_cast<PriceStyle>(i);
    }
    return std::nullopt;
}

std::string_view price_style_name(PriceStyle style) {
    return kStyleNames.at(static_cast<std::size_t>(style));
}

bool is_natural_price(PriceStyle style, double amount) {
    if (!price_detail::is_positive_finite(amount)) return false;
    const std::int64_t a = to_hundredths(amount);
    for (const EndingRow& r : rows_of(style)) {
        if (row_admits(r, a)) return true;
    }
    return false;
}

std::optional<double> snap_to_natural_price(PriceStyle style, bool whole_currency, double target,
                                            double cap) {
    if (!price_detail::is_positive_finite(target)) return std::nullopt;
    const double low = target - 0.08 * target;
    const double top = std::isnan(cap) ? target + 0.08 * target : std::max(cap, target);
    const double high = std::min(target + 0.08 * target, top);
    if (high <= 0.0 || high < low || !std::isfinite(low) || std::isinf(high)) {
        return fallback_snap(whole_currency, target, cap);
    }
    const std::int64_t lo = to_hundredths(std::max(low, 0.0));
    const std::int64_t hi = to_hundredths(high);

    std::optional<double> best;
    for (std::int64_t c : candidates_near(style, lo, hi, target)) {
        const double v = static_cast<double>(c) / 100.0;
        if (v <= 0.0) continue;
        if (!best || std::abs(v - target) < std::abs(*best - target) - kEpsilon) best = v;
    }
    if (best) return best;
    return fallback_snap(whole_currency, target, cap);
}

std::optional<double> snap_to_price_points(const std::optional<std::vector<double>>& points,
                                           bool whole_currency, double amount) {
    if (!price_detail::is_positive_finite(amount)) return std::nullopt;
    if (!points) return price_detail::round_to_unit_at_least_one(amount, whole_currency);
    if (points->empty()) return std::nullopt;
    return price_detail::nearest_point(*points, amount);
}

}  // namespace vorlaquin::rules
