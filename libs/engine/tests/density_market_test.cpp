#include <gtest/gtest.h>

#include "engine_fixture.hpp"
#include "vorlaquin/engine/checks/market_density.hpp"
#include "vorlaquin/engine/job_ctx.hpp"
#include "vorlaquin/storage/market_density.hpp"
#include "vorlaquin/storage/serp_snapshots.hpp"

namespace vorlaquin::engine {
namespace {

using storage::DensityOrigin;

AppSummary density_app(const std::string& id, std::uint64_t ratings) {
    AppSummary a;
    a.id = id;
    a.name = id;
    a.rating_count = ratings;
    return a;
}

class MarketDensityTest : public testing::EngineFixture {
  protected:
    JobContext ctx() { return JobContext(*engine_, std::nullopt, stop_.get_token()); }

    void store_us_page(const std::vector<AppSummary>& top) {
        std::vector<std::string> ids;
        for (const auto& a : top) ids.push_back(a.id);
        db([&](storage::Connection& conn) -> storage::Status {
            storage::SnapshotWrite page;
            page.country = "us";
            page.phrase = "reference";
            page.day = utc_day(clock_->now());
            page.result_ids = &ids;
            page.top = &top;
            page.checked_at = clock_->now();
            VQ_TRY(storage::save_serp_snapshot(conn, page, std::nullopt, false));
            return {};
        });
    }

    void store_density_row(int days_ago, std::optional<double> density, std::uint32_t shared) {
        db([&](storage::Connection& conn) -> storage::Status {
            VQ_TRY(storage::save_market_density(conn, Store::apple, "de",
                                                utc_day(clock_->now()) - std::chrono::days(days_ago),
                                                density, shared, clock_->now()));
            return {};
        });
    }

    std::optional<storage::MarketDensityRow> today_row() {
        return db([&](storage::Connection& conn) {
            return storage::read_market_density(conn, Store::apple, "de", utc_day(clock_->now()));
        });
    }

    ApiResult<storage::DensityInput> compute(const std::vector<PhraseSample>& samples,
                                             Store store = Store::apple,
                                             std::string_view country = "de") {
        return compute_market_density(*engine_, ctx(), store, country, samples, true);
    }

    std::stop_source stop_;
};

// The five apps with market ratings 10, 10, 30, 40, 500 (a and b also under a second phrase).
std::vector<PhraseSample> density_samples() {
    return {{"one", {density_app("a", 10), density_app("b", 10), density_app("c", 30)}},
            {"two", {density_app("d", 40), density_app("e", 500), density_app("a", 10)}}};
}

TEST_F(MarketDensityTest, NativeAndDefaultTouchNothing) {
    for (auto [store, country] : {std::pair{Store::google, "de"}, std::pair{Store::apple, "us"}}) {
        auto got = compute(density_samples(), store, country);
        ASSERT_TRUE(got) << got.error().message;
        EXPECT_EQ(*got, (storage::DensityInput{1.0, DensityOrigin::native}));
    }
    auto none = compute({});
    ASSERT_TRUE(none);
    EXPECT_EQ(*none, (storage::DensityInput{1.0, DensityOrigin::default_}));
    EXPECT_FALSE(today_row());
}

TEST_F(MarketDensityTest, MeasuresTheMedianRatioAgainstStoredUsSearches) {
    store_us_page({density_app("a", 100), density_app("b", 200), density_app("c", 300),
                   density_app("d", 400), density_app("e", 500), density_app("x", 9)});
    auto got = compute(density_samples());
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ(got->source, DensityOrigin::measured);
    EXPECT_DOUBLE_EQ(got->value, 0.1);
    const auto row = today_row();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->shared_apps, 5U);
    EXPECT_DOUBLE_EQ(*row->density, 0.1);
}

TEST_F(MarketDensityTest, CarriesAMeasuredDayOfTheLastThirtyOnly) {
    struct Case {
        int days_ago;
        storage::DensityInput expected;
        std::optional<double> written;
    };
    const Case cases[] = {
        {12, {0.25, DensityOrigin::carried}, 0.25},
        {31, {1.0, DensityOrigin::default_}, std::nullopt},
    };
    for (const auto& c : cases) {
        db([&](storage::Connection& conn) { return conn.execute_batch("DELETE FROM market_density"); });
        store_density_row(c.days_ago, 0.25, 7);
        auto got = compute(density_samples());
        ASSERT_TRUE(got) << got.error().message;
        EXPECT_EQ(*got, c.expected) << c.days_ago;
        const auto row = today_row();
        ASSERT_TRUE(row) << c.days_ago;
        EXPECT_EQ(row->density, c.written);
        EXPECT_EQ(row->shared_apps, 0U);
    }
}

TEST_F(MarketDensityTest, AMeasurementOfTodayIsKeptWhenTheStoredPoolFallsShort) {
    store_density_row(0, 0.4, 6);
    auto got = compute(density_samples());
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, (storage::DensityInput{0.4, DensityOrigin::measured}));
    EXPECT_EQ(today_row()->shared_apps, 6U);
}

TEST_F(MarketDensityTest, OwnAppIdsAreTheMineProjectsOfTheStore) {
    db([&](storage::Connection& conn) -> storage::Status {
        auto mine = storage::new_project_row(Store::apple, storage::ProjectKind::mine, "M", "us");
        mine.store_app_id = "1";
        VQ_TRY(storage::insert_project(conn, mine, clock_->now()));
        for (const char* id : {"2", "3"}) {
            auto rival =
                storage::new_project_row(Store::apple, storage::ProjectKind::competitor, id, "us");
            rival.store_app_id = id;
            VQ_TRY(storage::insert_project(conn, rival, clock_->now()));
        }
        auto idea =
            storage::new_project_row(Store::apple, storage::ProjectKind::brainstorm, "I", "us");
        VQ_TRY(storage::insert_project(conn, idea, clock_->now()));
        return {};
    });
    EXPECT_EQ(*own_app_ids(*engine_, Store::apple), std::vector<std::string>{"1"});
    EXPECT_TRUE(own_app_ids(*engine_, Store::google)->empty());
}

TEST(SharedApps, CountsDistinctMarketIdsFoundInTheReference) {
    const std::vector<AppSummary> market{density_app("a", 1), density_app("a", 1),
                                         density_app("b", 1), density_app("z", 1)};
    const std::vector<AppSummary> reference{density_app("a", 1), density_app("b", 1),
                                            density_app("b", 1)};
    EXPECT_EQ(count_shared_apps(market, reference), 2U);
    EXPECT_EQ(count_shared_apps(market, {}), 0U);
    EXPECT_EQ(collect_top_apps(density_samples()).size(), 6U);
}

}  // namespace
}  // namespace vorlaquin::engine
