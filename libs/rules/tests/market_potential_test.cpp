#include "vorlaquin/rules/market_potential.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace vorlaquin::rules {
namespace {

MarketInfo us_with_access(Store store, double access) {
    MarketInfo market = *find_market(store, "us");
    market.country = "zz";
    market.accessPct = access;
    return market;
}

TEST(MarketPotential, ScoresSizeAgainstTheUnitedStates) {
    struct Case {
        double access;  // size scales with access, so this sets the size relative to the US
        double expected;
    };
    const Case cases[] = {{1.0, 10.0}, {0.1, 7.0}, {0.01, 4.0}, {0.001, 1.0},
                          {1e-5, 0.0}, {0.0, 0.0}, {-1.0, 0.0}};
    for (Store store : {Store::apple, Store::google}) {
        for (const auto& c : cases) {
            EXPECT_NEAR(market_potential(us_with_access(store, c.access)), c.expected, 1e-9)
                << c.access;
        }
        EXPECT_NEAR(market_potential(*find_market(store, "us")), 10.0, 1e-12);
    }
}

TEST(MarketPotential, LargerThanTheUnitedStatesIsCapped) {
    MarketInfo big = us_with_access(Store::apple, 1.0);
    big.gdpPppPerCapita = 200000;
    EXPECT_EQ(market_potential(big), 10.0);
}

TEST(MarketPotential, MissingOrEmptyFiguresScoreZero) {
    MarketInfo market = us_with_access(Store::apple, 1.0);
    market.smartphoneUsersM = 0.0;
    EXPECT_EQ(market_potential(market), 0.0);
    market = us_with_access(Store::apple, 1.0);
    market.platformSharePct.reset();
    EXPECT_EQ(market_potential(market), 0.0);
    market = us_with_access(Store::apple, 1.0);
    market.gdpPppPerCapita = std::nan("");
    EXPECT_EQ(market_potential(market), 0.0);
}

TEST(MarketPotential, CatalogueMarketsLandBetweenZeroAndTen) {
    const MarketInfo& de = *find_market(Store::apple, "de");
    const double potential = market_potential(de);
    EXPECT_GT(potential, 7.0);
    EXPECT_LT(potential, 10.0);
    for (Store store : {Store::apple, Store::google}) {
        for (const auto& market : market_catalogue(store)) {
            const double p = market_potential(market);
            EXPECT_GE(p, 0.0) << market.country;
            EXPECT_LE(p, 10.0) << market.country;
        }
    }
}

}  // namespace
}  // namespace vorlaquin::rules
