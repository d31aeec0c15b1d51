#include "vorlaquin/rules/price_snap.hpp"

#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

namespace vorlaquin::rules {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct NaturalCase {
    PriceStyle style;
    double amount;
    bool natural;
};

TEST(IsNaturalPrice, FollowsTheEndingTableOfEachStyle) {
    const NaturalCase cases[] = {
        {PriceStyle::cents99, 4.49, true},    {PriceStyle::cents99, 9.99, true},
        {PriceStyle::cents99, 119.99, true},  {PriceStyle::cents99, 14.49, false},
        {PriceStyle::cents99, 114.99, false}, {PriceStyle::cents99, 99.99, true},
        {PriceStyle::cents90, 4.50, true},    {PriceStyle::cents90, 19.90, true},
        {PriceStyle::cents90, 109.90, true},  {PriceStyle::cents90, 19.99, false},
        {PriceStyle::whole9, 7, true},        {PriceStyle::whole9, 29, true},
        {PriceStyle::whole9, 149, true},      {PriceStyle::whole9, 199, true},
        {PriceStyle::whole9, 1299, true},     {PriceStyle::whole9, 179, false},
        {PriceStyle::whole9, 0.99, false},    {PriceStyle::whole90, 990, true},
        {PriceStyle::whole90, 980, false},    {PriceStyle::whole90, 2490, true},
        {PriceStyle::whole90, 50, true},      {PriceStyle::whole9, 980, false},
        {PriceStyle::round, 980, true},       {PriceStyle::round, 99, true},
        {PriceStyle::round, 1.5, false},      {PriceStyle::round, 1200, true},
        {PriceStyle::round, 1250, false},     {PriceStyle::round, 990'000'000'000.0, true},
        {PriceStyle::round, 1e12, false},  // 10^14 hundredths: past the last row
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_natural_price(c.style, c.amount), c.natural)
            << price_style_name(c.style) << " " << c.amount;
    }
}

TEST(IsNaturalPrice, RejectsAmountsThatAreNotPositiveAndFinite) {
    for (double amount : {0.0, -9.99, kNaN, kInf, -kInf}) {
        for (auto style : {PriceStyle::cents99, PriceStyle::whole9, PriceStyle::round}) {
            EXPECT_FALSE(is_natural_price(style, amount)) << amount;
        }
    }
}

TEST(PriceStyleNames, RoundTripAndRefuseOtherWords) {
    for (auto style : {PriceStyle::cents99, PriceStyle::cents90, PriceStyle::whole9,
                       PriceStyle::whole90, PriceStyle::round}) {
        EXPECT_EQ(parse_price_style(price_style_name(style)), style);
    }
    EXPECT_EQ(price_style_name(PriceStyle::whole90), "whole90");
    EXPECT_EQ(parse_price_style("Cents99"), std::nullopt);
    EXPECT_EQ(parse_price_style(""), std::nullopt);
}

struct SnapCase {
    const char* name;
    PriceStyle style;
    bool whole;
    double target;
    double cap;
    std::optional<double> expected;
};

TEST(SnapToNaturalPrice, PicksTheNearestNaturalAmountOrFallsBack) {
    const SnapCase cases[] = {
        {"nearest below wins", PriceStyle::cents99, false, 10.40, 20, 9.99},
        {"cap below target keeps the target as top", PriceStyle::cents99, false, 10.40, 10.00,
         9.99},
        {"exact tie goes to the lower", PriceStyle::round, true, 125, 1000, 120},
        {"nearest above wins", PriceStyle::cents99, false, 10.80, 20, 10.99},
        {"no natural amount: one unit at least", PriceStyle::round, true, 0.4, 10, 1},
        {"no natural amount: cut to the cap", PriceStyle::whole90, false, 150, 140, 140.00},
        {"no natural amount: whole currency rounds", PriceStyle::whole90, true, 150.4, 1000, 150},
        {"NaN cap is no cap", PriceStyle::cents99, false, 10.80, kNaN, 10.99},
        {"cap limits the window", PriceStyle::whole9, true, 100, 104, 99},
        {"large amount", PriceStyle::cents99, false, 12345.6, 20000, 12349.99},
        {"zero target", PriceStyle::cents99, false, 0, 10, std::nullopt},
        {"negative target", PriceStyle::cents99, false, -5, 10, std::nullopt},
        {"NaN target", PriceStyle::cents99, false, kNaN, 10, std::nullopt},
        {"infinite target", PriceStyle::cents99, false, kInf, 10, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(snap_to_natural_price(c.style, c.whole, c.target, c.cap), c.expected) << c.name;
    }
}

// Every hundredth of the window checked one by one: the reference the candidate search must match.
std::optional<double> snap_by_scanning(PriceStyle style, double target, double cap) {
    const double low = target - 0.08 * target;
    const double top = std::isnan(cap) ? target * 1.08 : std::max(cap, target);
    const double high = std::min(target * 1.08, top);
    const auto lo = static_cast<std::int64_t>(std::round(std::max(low, 0.0) * 100));
    const auto hi = static_cast<std::int64_t>(std::round(high * 100));
    std::optional<double> best;
    for (std::int64_t a = std::max<std::int64_t>(lo, 1); a <= hi; ++a) {
        const double v = static_cast<double>(a) / 100.0;
        if (!is_natural_price(style, v)) continue;
        if (!best || std::abs(v - target) < std::abs(*best - target) - 1e-6) best = v;
    }
    return best;
}

TEST(SnapToNaturalPrice, MatchesAScanOfTheWholeWindow) {
    std::mt19937_64 rng(20240501);
    std::uniform_real_distribution<double> log_amount(std::log(0.05), std::log(3000.0));
    std::uniform_real_distribution<double> cap_share(0.9, 1.2);
    for (auto style : {PriceStyle::cents99, PriceStyle::cents90, PriceStyle::whole9,
                       PriceStyle::whole90, PriceStyle::round}) {
        for (int i = 0; i < 150; ++i) {
            const double target = std::round(std::exp(log_amount(rng)) * 1000) / 1000;
            const double cap = target * cap_share(rng);
            auto expected = snap_by_scanning(style, target, cap);
            if (!expected) continue;  // the fallback is covered by the table above
            EXPECT_EQ(snap_to_natural_price(style, false, target, cap), expected)
                << price_style_name(style) << " target " << target << " cap " << cap;
        }
    }
}

TEST(SnapToNaturalPrice, HugeTargetsStayQuick) {
    // The window of a huge target spans billions of natural amounts; only the nearest matter.
    EXPECT_EQ(snap_to_natural_price(PriceStyle::cents99, false, 5e12, 1e13), 4999999999999.99);
    EXPECT_EQ(snap_to_natural_price(PriceStyle::whole9, true, 9e12, 9e12), 8999999999999.0);
    // Past the table's last row nothing is natural: the target itself, rounded.
    EXPECT_EQ(snap_to_natural_price(PriceStyle::whole9, true, 1e300, 1e300), 1e300);
}

struct PointsCase {
    const char* name;
    std::optional<std::vector<double>> points;
    bool whole;
    double amount;
    std::optional<double> expected;
};

TEST(SnapToPricePoints, TakesTheNearestPointOrRoundsWithoutPoints) {
    const PointsCase cases[] = {
        {"equal distance goes to the lower", std::vector<double>{0.99, 1.99, 2.99}, false, 1.49,
         0.99},
        {"order of points does not matter", std::vector<double>{2.99, 1.99, 0.99}, false, 1.49,
         0.99},
        {"nearest", std::vector<double>{0.99, 1.99, 2.99}, false, 2.5, 2.99},
        {"NaN points are skipped", std::vector<double>{kNaN, 4.99, kNaN}, false, 1, 4.99},
        {"only NaN points", std::vector<double>{kNaN}, false, 1, std::nullopt},
        {"empty list: no price", std::vector<double>{}, false, 1.49, std::nullopt},
        {"no list rounds to cents", std::nullopt, false, 12.345, 12.35},
        {"no list rounds to whole units", std::nullopt, true, 12.345, 12},
        {"no list: at least one cent", std::nullopt, false, 0.001, 0.01},
        {"no list: at least one unit", std::nullopt, true, 0.3, 1},
        {"zero amount", std::vector<double>{0.99}, false, 0, std::nullopt},
        {"NaN amount", std::nullopt, false, kNaN, std::nullopt},
        {"infinite amount", std::nullopt, false, kInf, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(snap_to_price_points(c.points, c.whole, c.amount), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace vorlaquin::rules
