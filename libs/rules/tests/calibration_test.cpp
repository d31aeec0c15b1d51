#include "vorlaquin/rules/calibration.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace vorlaquin::rules {
namespace {

TEST(AverageRanks, SharesRanksAmongEqualValues) {
    const double nan = std::nan("");
    EXPECT_EQ(average_ranks({10, 20, 20, 5}), (std::vector<double>{2, 3.5, 3.5, 1}));
    EXPECT_EQ(average_ranks({7, 7, 7, 7}), (std::vector<double>{2.5, 2.5, 2.5, 2.5}));
    EXPECT_EQ(average_ranks({-0.0, 0.0}), (std::vector<double>{1.5, 1.5}));
    EXPECT_EQ(average_ranks({nan, 3, nan, 1}), (std::vector<double>{3, 2, 4, 1}));
    EXPECT_EQ(average_ranks({-nan, 1, -INFINITY}), (std::vector<double>{1, 3, 2}));
    EXPECT_TRUE(average_ranks({}).empty());
}

}  // namespace
}  // namespace vorlaquin::rules
