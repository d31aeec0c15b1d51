#include <gtest/gtest.h>

#include "storage_fixture.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/storage/market_density.hpp"

namespace vorlaquin::storage {
namespace {

using testing::at_ms;
using testing::error_text;

Day day(int d) {
    return *parse_day("2024-05-" + std::string(d < 10 ? "0" : "") + std::to_string(d));
}

class MarketDensity : public ::testing::Test {
  protected:
    MarketDensityRow save(Store store, std::string_view country, int d,
                          std::optional<double> density, std::uint32_t shared = 10) {
        return VQ_ASSERT_OK(
            save_market_density(conn(), store, country, day(d), density, shared, at_ms(d)));
    }
    Connection& conn() { return db.conn(); }
    testing::MemoryDb db;
};

TEST_F(MarketDensity, SaveGivesTheStoredRowAndReplacesEveryValue) {
    EXPECT_EQ(save(Store::apple, "de", 1, 0.4), (MarketDensityRow{.store = Store::apple,
                                                                  .country = "de",
                                                                  .day = day(1),
                                                                  .density = 0.4,
                                                                  .shared_apps = 10,
                                                                  .computed_at = at_ms(1)}));
    const auto replaced = VQ_ASSERT_OK(
        save_market_density(conn(), Store::apple, "de", day(1), std::nullopt, 0, at_ms(9)));
    EXPECT_EQ(replaced.density, std::nullopt);
    EXPECT_EQ(replaced.shared_apps, 0u);
    EXPECT_EQ(replaced.computed_at, at_ms(9));
    EXPECT_EQ(VQ_ASSERT_OK(read_market_density(conn(), Store::apple, "de", day(1))), replaced);
    EXPECT_EQ(VQ_ASSERT_OK(read_market_density(conn(), Store::google, "de", day(1))), std::nullopt);
    for (double bad : {0.0, 1.5, -0.1}) {
        const auto refused =
            save_market_density(conn(), Store::apple, "fr", day(1), bad, 1, at_ms(1));
        ASSERT_FALSE(refused) << bad;
        EXPECT_TRUE(refused.error().is_constraint_violation());
    }
}

TEST_F(MarketDensity, ListIsPerStoreNewestDayFirstThenCountry) {
    save(Store::apple, "us", 1, 1.0);
    save(Store::apple, "gb", 2, 0.5);
    save(Store::apple, "de", 2, 0.3);
    save(Store::apple, "fr", 3, std::nullopt);
    save(Store::google, "de", 3, 0.2);
    std::vector<std::pair<std::string, Day>> got;
    for (const auto& r : VQ_ASSERT_OK(list_market_density(conn(), Store::apple, day(2)))) {
        got.emplace_back(r.country, r.day);
    }
    EXPECT_EQ(got, (std::vector<std::pair<std::string, Day>>{
                       {"fr", day(3)}, {"de", day(2)}, {"gb", day(2)}}));
}

TEST_F(MarketDensity, CalibratedReadTakesTheNewestUsableDayInAHalfOpenWindow) {
    save(Store::apple, "de", 1, 0.4);
    save(Store::apple, "de", 3, 0.6);
    save(Store::apple, "de", 4, std::nullopt);  // not calibrated
    save(Store::apple, "de", 5, 0.7, 0);        // no shared apps
    save(Store::apple, "de", 6, 0.8);
    const std::tuple<int, int, std::optional<int>> cases[] = {
        {1, 7, 6}, {1, 6, 3}, {3, 6, 3}, {1, 3, 1}, {4, 6, std::nullopt}, {3, 3, std::nullopt},
    };
    for (const auto& [from, until, expected] : cases) {
        const auto got = VQ_ASSERT_OK(
            read_calibrated_density(conn(), Store::apple, "de", day(from), day(until)));
        EXPECT_EQ(got ? std::optional<Day>(got->day) : std::nullopt,
                  expected ? std::optional<Day>(day(*expected)) : std::nullopt)
            << from << ".." << until;
    }
}

TEST_F(MarketDensity, DeleteBeforeKeepsTheDayItself) {
    save(Store::apple, "de", 1, 0.4);
    save(Store::google, "de", 2, 0.4);
    save(Store::apple, "de", 3, 0.4);
    EXPECT_EQ(VQ_ASSERT_OK(delete_market_density_before(conn(), day(2))), 1);
    EXPECT_EQ(VQ_ASSERT_OK(list_market_density(conn(), Store::google, day(1))).size(), 1u);
    EXPECT_EQ(VQ_ASSERT_OK(list_market_density(conn(), Store::apple, day(1))).size(), 1u);
}

TEST_F(MarketDensity, AnUnreadableRowFailsTheWholeList) {
    save(Store::apple, "de", 1, 0.4);
    VQ_ASSERT_OK(execute(conn(),
                         "INSERT INTO market_density VALUES ('apple', 'fr', "
                         "'2024-05-1x', 0.5, 1, 0)"));
    const auto listed = list_market_density(conn(), Store::apple, day(1));
    ASSERT_FALSE(listed);
    EXPECT_TRUE(listed.error().is<StorageError::Database>());
}

}  // namespace
}  // namespace vorlaquin::storage
