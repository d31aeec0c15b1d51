// Volume calibration: the statistics over (estimate, reported) pairs, and the view gathered from
// the tracked phrases, their popularity and their newest searches.
#include <gtest/gtest.h>

#include "engine_fixture.hpp"
#include "vorlaquin/engine/popularity/calibration.hpp"
#include "vorlaquin/storage/keywords.hpp"
#include "vorlaquin/storage/popularity.hpp"
#include "vorlaquin/storage/projects.hpp"
#include "vorlaquin/storage/serp_snapshots.hpp"
#include "vorlaquin/storage/terms.hpp"

namespace vorlaquin::engine::testing {
namespace {

using CalibrationPairs = std::vector<CalibrationPair>;

TEST(CalibrationStatistics, NeedTenPairs) {
    CalibrationPairs nine(9, {50, 50});
    const auto few = calibration_statistics(nine);
    EXPECT_EQ(few.pairs, 9u);
    EXPECT_EQ(few.spearman, std::nullopt);
    EXPECT_EQ(few.mean_abs_error, std::nullopt);
    EXPECT_EQ(few.band_agreement, std::nullopt);

    CalibrationPairs ten(10, {50, 50});
    const auto constant = calibration_statistics(ten);
    EXPECT_EQ(constant.spearman, std::nullopt);  // every estimate equal
    EXPECT_EQ(constant.mean_abs_error, 0.0);
    EXPECT_EQ(constant.band_agreement, 1.0);
}

TEST(CalibrationStatistics, RanksErrorsAndBands) {
    // Bands: 10 low vs 80 high disagree; 30/30, 70/65, 25/59 and 60/99 agree; 24/25 disagree.
    const CalibrationPairs pairs = {{10, 80}, {30, 30}, {70, 65}, {25, 59}, {60, 99},
                                    {24, 25}, {40, 40}, {50, 50}, {90, 90}, {5, 5}};
    const auto view = calibration_statistics(pairs);
    EXPECT_EQ(view.pairs, 10u);
    EXPECT_EQ(view.band_agreement, 0.8);
    EXPECT_EQ(view.mean_abs_error, 14.9);
    EXPECT_EQ(view.spearman, 0.62);

    CalibrationPairs increasing;
    for (std::uint8_t i = 0; i < 10; ++i) increasing.emplace_back(i * 10, i * 5);
    EXPECT_EQ(calibration_statistics(increasing).spearman, 1.0);
}

class CalibrationViewTest : public EngineFixture {
  protected:
    // A project of the store with one tracked phrase per (country, phrase).
    void track(Store store, const std::string& country, const std::string& phrase) {
        db([&](storage::Connection& conn) -> storage::Status {
            auto row = storage::new_project_row(store, storage::ProjectKind::mine, "P", country);
            const std::string n = std::to_string(++apps_);
            row.store_app_id = store == Store::apple ? n : "com.p" + n;
            const auto id = VQ_TRY(storage::insert_project(conn, row, clock_->now())).id;
            VQ_TRY(storage::replace_project_markets(conn, id, {country}));
            const auto keyword =
                VQ_TRY(storage::insert_keyword(conn, id, phrase, storage::KeywordSource::manual,
                                               storage::Section::idea, clock_->now()))
                    .id;
            VQ_TRY(storage::upsert_term(conn, keyword, country, phrase, storage::TermSource::manual,
                                        clock_->now()));
            return {};
        });
    }
    void searched(Store store, const std::string& country, const std::string& phrase,
                  std::uint8_t volume) {
        db([&](storage::Connection& conn) {
            return storage::upsert_snapshot(conn, store, country, phrase, utc_day(clock_->now()),
                                            {}, {}, volume, std::nullopt, clock_->now());
        });
    }
    void reported(Store store, const std::string& country, const std::string& phrase,
                  storage::PopularitySource source, std::uint8_t score) {
        db([&](storage::Connection& conn) {
            return storage::save_popularity(
                conn, {{store, country, phrase, source, score, double(score), clock_->now()}});
        });
    }
    void unreported(const std::string& country, const std::string& phrase) {
        db([&](storage::Connection& conn) {
            storage::PopularityFetchResult fetch{
                Store::apple,  country, storage::PopularitySource::apple_ads,
                clock_->now(), {},      {phrase}};
            return storage::record_popularity_fetch(conn, fetch);
        });
    }

    int apps_ = 0;
};

TEST_F(CalibrationViewTest, PairsTakeTheHighestReportAndFloorsCountUnreportedPhrases) {
    track(Store::apple, "us", "Sleep");
    track(Store::apple, "us", "sleep");  // another project, same key: counted once
    searched(Store::apple, "us", "sleep", 40);
    reported(Store::apple, "us", "sleep", storage::PopularitySource::imported, 30);
    reported(Store::apple, "us", "sleep", storage::PopularitySource::apple_ads, 55);

    track(Store::apple, "de", "rain");
    searched(Store::apple, "de", "rain", 30);
    unreported("de", "rain");
    track(Store::apple, "fr", "wind");
    searched(Store::apple, "fr", "wind", 29);
    unreported("fr", "wind");
    track(Store::apple, "gb", "never searched");
    reported(Store::apple, "gb", "never searched", storage::PopularitySource::imported, 20);

    CalibrationFloors floors;
    floors.by_country = {{"de", 30}};
    floors.fallback = 30;
    const auto view = calibration_view(*engine_, floors);
    ASSERT_TRUE(view) << view.error().message;
    EXPECT_EQ(view->pairs, 1u);
    EXPECT_EQ(view->below_floor, 2u);
    EXPECT_EQ(view->below_floor_low, 1u);  // 29 in fr is below 30; 30 in de is not
}

TEST_F(CalibrationViewTest, TheQueryTakesTheDefaultFloorWhereNoneWasMeasured) {
    track(Store::apple, "de", "rain");
    searched(Store::apple, "de", "rain", 44);
    unreported("de", "rain");
    track(Store::apple, "fr", "wind");
    searched(Store::apple, "fr", "wind", 45);
    unreported("fr", "wind");
    const auto view = volume_calibration(*engine_);
    ASSERT_TRUE(view) << view.error().message;
    EXPECT_EQ(view->pairs, 0u);
    EXPECT_EQ(view->below_floor, 2u);
    EXPECT_EQ(view->below_floor_low, 1u);  // 44 is below Apple's default floor of 45
}

}  // namespace
}  // namespace vorlaquin::engine::testing
