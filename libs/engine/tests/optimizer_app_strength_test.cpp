#include <gtest/gtest.h>

#include <cmath>

#include "fake_store_fixture.hpp"
#include "vorlaquin/engine/local_time.hpp"
#include "vorlaquin/engine/optimizer/app_strength.hpp"
#include "vorlaquin/storage/market_density.hpp"

namespace vorlaquin::engine {
namespace {

TEST(AppStrength, RatingsAndInstallsScaleByTheMarket) {
    struct Case {
        Store store;
        std::uint64_t ratings;
        std::optional<std::uint64_t> installs;
        double divisor;
        double expected;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {Store::google, 0, std::nullopt, 1, 0},
        {Store::google, 1200, std::nullopt, 1, std::log10(1201.0) * 20},
        {Store::google, 0, 6000, 1, std::log10(101.0) * 20},
        {Store::google, 100, 600000, 1, std::log10(1001.0) * 20},
        {Store::apple, 9999, std::nullopt, 1, 80},
        {Store::apple, 9999, std::nullopt, 0, 80},
        {Store::apple, 9999, std::nullopt, nan, 80},
        {Store::apple, 9999, std::nullopt, -2, 80},
        {Store::apple, 19998, std::nullopt, 2, 80},
        {Store::apple, 10'000'000, std::nullopt, 1, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.ratings) + " / " + std::to_string(c.divisor));
        EXPECT_NEAR(strength_from_counts(c.store, c.ratings, c.installs, c.divisor), c.expected, 1e-9);
    }
}

class AppStrengthTest : public testing::FakeStoreFixture {
  protected:
    void density(std::string country, int days_ago, std::optional<double> value) {
        db([&](storage::Connection& conn) {
            return storage::save_market_density(conn, Store::apple, country,
                                                local_today(*engine) - std::chrono::days(days_ago),
                                                value, 3, clock->now());
        });
    }
};

TEST_F(AppStrengthTest, TheDensityFactorIsTheNewestRowOfTheLastThirtyDays) {
    density("de", 0, 0.25);
    density("de", 1, 0.4);
    density("fr", 30, 0.3);
    density("it", 31, 0.3);
    density("es", 0, std::nullopt);
    density("es", 2, 0.3);
    db([&](storage::Connection& conn) {
        return storage::save_market_density(conn, Store::google, "nl", local_today(*engine), 0.5, 3,
                                            clock->now());
    });
    const std::pair<const char*, double> cases[] = {
        {"de", 0.25}, {"fr", 0.3}, {"it", 1.0}, {"es", 1.0}, {"DE", 1.0}, {"nl", 1.0}};
    for (const auto& [country, expected] : cases) {
        EXPECT_DOUBLE_EQ(market_density_factor(*engine, country), expected) << country;
    }
}

TEST_F(AppStrengthTest, NoStoreAppIsZeroAndUnreadableDetailsAreUnknown) {
    storage::ProjectRow project;
    project.store = Store::apple;
    EXPECT_EQ(app_strength(*engine, project, "us"), 0.0);
    EXPECT_EQ(server.request_count(), 0U);

    project.store_app_id = "100";
    server.set_default("GET", testing::kFakeAppleLookupPath, testkit::fake_text(500, "down"));
    EXPECT_EQ(app_strength(*engine, project, "us"), std::nullopt);
}

}  // namespace
}  // namespace vorlaquin::engine
