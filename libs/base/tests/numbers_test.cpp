#include "vorlaquin/base/numbers.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace vorlaquin;

TEST(Numbers, OneDecimalRoundsHalvesAwayFromZeroAndNeverGivesNegativeZero) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double in;
        double out;
    };
    for (const Case& c : {Case{0.05, 0.1}, Case{-0.05, -0.1}, Case{2.25, 2.3}, Case{4.25, 4.3},
                          Case{-0.04, 0.0}, Case{-0.0, 0.0}, Case{82.351, 82.4},
                          Case{std::nan(""), 0.0}, Case{inf, 0.0}, Case{-inf, 0.0}}) {
        const double got = round_one_decimal(c.in);
        EXPECT_EQ(got, c.out) << c.in;
        EXPECT_FALSE(std::signbit(got) && got == 0.0) << c.in;
    }
}

TEST(Numbers, WholeRoundsHalvesAwayFromZeroWithinSigned64) {
    EXPECT_EQ(round_whole(41.5), 42);
    EXPECT_EQ(round_whole(41.49), 41);
    EXPECT_EQ(round_whole(-2.5), -3);
    EXPECT_EQ(round_whole(std::nan("")), 0);
    EXPECT_EQ(round_whole(1e300), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(round_whole(-1e300), std::numeric_limits<std::int64_t>::min());
}

TEST(Numbers, FloatsWidenThroughTheirShortestDecimal) {
    EXPECT_EQ(widen_float(4.66F), 4.66);
    EXPECT_EQ(widen_float(0.35F), 0.35);  // the plain widening is 0.3499999940...
    EXPECT_EQ(round_one_decimal(widen_float(0.35F)), 0.4);
    EXPECT_EQ(round_one_decimal(static_cast<double>(0.35F)), 0.3);
}

TEST(Numbers, DecimalTextIsShortestAndAlwaysHasAFraction) {
    struct Case {
        double in;
        const char* out;
    };
    for (const Case& c : {Case{12.0, "12.0"}, Case{0.25, "0.25"}, Case{57.0, "57.0"},
                          Case{-3.0, "-3.0"}, Case{0.0, "0.0"}, Case{4.7, "4.7"},
                          Case{0.1 + 0.2, "0.30000000000000004"}, Case{1e21, "1e+21"}}) {
        EXPECT_EQ(decimal_text(c.in), c.out);
    }
}
