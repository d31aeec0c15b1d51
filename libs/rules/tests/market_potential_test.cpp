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

TEST(MarketPotential, WithoutASmartphoneCountThePopulationIsTheReach) {
    MarketInfo market = us_with_access(Store::apple, 1.0);
    const double with_users = market_potential(market);
    market.smartphoneUsersM.reset();
    market.populationM = *find_market(Store::apple, "us")->smartphoneUsersM;
    EXPECT_DOUBLE_EQ(market_potential(market), with_users);
    market.populationM.reset();
    EXPECT_EQ(market_potential(market), 0.0);
}

// The bundled figures (World Bank population 2025 and GDP per head at PPP 2024, StatCounter
// platform shares) against the United States reference row (290 M users, 57 % iOS, 43 %
// Android, 85,000 dollars); potentials worked out by hand from those figures.
TEST(MarketPotential, MarketsWithoutASmartphoneCountScoreFromTheirFigures) {
    struct Case {
        const char* country;
        double population;
        double ios;
        double android;
        double gdp;
        double apple;
        double google;
    };
    const Case cases[] = {
        {"ch", 9.092, 0.5386, 0.4538, 96498, 7.9554, 8.0274},
        {"se", 10.597, 0.5701, 0.4253, 71845, 7.5157, 7.5084},
        {"sg", 6.111, 0.2691, 0.7287, 150689, 8.1156, 8.9482},
        {"ie", 5.484, 0.3888, 0.6084, 133437, 8.0472, 8.5225},
        {"ng", 237.528, 0.0956, 0.8782, 9087, 4.3374, 5.9657},
    };
    for (const auto& c : cases) {
        const MarketInfo& apple = *find_market(Store::apple, c.country);
        const MarketInfo& google = *find_market(Store::google, c.country);
        EXPECT_FALSE(apple.smartphoneUsersM.has_value()) << c.country;
        EXPECT_EQ(apple.populationM, c.population) << c.country;
        EXPECT_EQ(apple.gdpPppPerCapita, c.gdp) << c.country;
        EXPECT_EQ(apple.platformSharePct, c.ios) << c.country;
        EXPECT_EQ(google.platformSharePct, c.android) << c.country;
        EXPECT_NEAR(market_potential(apple), c.apple, 1e-4) << c.country;
        EXPECT_NEAR(market_potential(google), c.google, 1e-4) << c.country;
    }
}

TEST(MarketPotential, MissingFiguresScoreZeroWhileFeaturedAndGooglePlayMarketsScore) {
    // No source has a population or GDP figure for Anguilla and Montserrat, a GDP figure for the
    // British Virgin Islands or a platform share for Kosovo: nothing is estimated for them.
    for (const char* country : {"ai", "ms", "vg", "xk"}) {
        EXPECT_EQ(market_potential(*find_market(Store::apple, country)), 0.0) << country;
    }
    // Every Google Play market and every featured App Store market has its figures.
    for (const auto& market : market_catalogue(Store::google)) {
        EXPECT_GT(market_potential(market), 0.0) << market.country;
    }
    for (const auto& market : market_catalogue(Store::apple)) {
        if (market.featured) {
            EXPECT_GT(market_potential(market), 0.0) << market.country;
        }
    }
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
