#include <gtest/gtest.h>

#include "engine_fixture.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/engine/maintenance/maintenance.hpp"
#include "vorlaquin/engine/scheduler/background_refresh.hpp"
#include "vorlaquin/engine/scheduler/scheduler.hpp"
#include "vorlaquin/engine/scheduler_helpers.hpp"
#include "vorlaquin/storage/console_accounts.hpp"
#include "vorlaquin/storage/console_reports.hpp"
#include "vorlaquin/storage/jobs.hpp"
#include "vorlaquin/storage/popularity_accounts.hpp"
#include "vorlaquin/storage/public_reviews.hpp"
#include "vorlaquin/storage/store_reviews.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::engine {
namespace {

using namespace std::chrono_literals;
using storage::Connection;
using storage::ProjectKind;
using storage::SearchTermReport;
using Ids = std::vector<std::int64_t>;

class AppleAdsSource final : public PopularityProvider {
  public:
    explicit AppleAdsSource(popularity::PopularitySource source) : source_(source) {}
    std::string_view source_name() const override {
        return popularity::popularity_source_name(source_);
    }
    popularity::PopularitySource source() const override { return source_; }
    popularity::SourceHealth status() const override { return {}; }
    popularity::SourceHealth test() override { return {}; }
    Result<popularity::PopularityFetch, popularity::PopularityError> fetch(
        const popularity::PopularityQuery&) override {
        return popularity::PopularityFetch{};
    }

  private:
    popularity::PopularitySource source_;
};

struct BackgroundTest : testing::EngineFixture {
    UtcTime now() const { return clock_->now(); }

    std::int64_t own_app(const std::string& app_id, Store store = Store::apple,
                         ProjectKind kind = ProjectKind::mine, bool console = false) {
        return db([&](Connection& conn) -> storage::StorageResult<std::int64_t> {
            auto row = storage::new_project_row(store, kind, "App " + app_id, "us");
            row.store_app_id = app_id;
            if (console) {
                row.console_account_id =
                    VQ_TRY(storage::insert_console_account(
                               conn, store, {"Console " + app_id, "ref." + app_id, std::nullopt},
                               now()))
                        .id;
            }
            return VQ_TRY(storage::insert_project(conn, row, now())).id;
        });
    }
    void connect_apple_ads() {
        db([&](Connection& conn) {
            return storage::upsert_popularity_account(conn, storage::PopularitySource::apple_ads,
                                                      "Ads", "ads.ref", std::nullopt, now());
        });
    }
    void report(std::int64_t project, std::uint32_t days, UtcTime checked) {
        db([&](Connection& conn) {
            return storage::record_search_terms_error(
                conn, project, static_cast<std::int32_t>(days), "no campaigns yet", checked);
        });
    }
    void review_fetch(Store store, const std::string& app_id, const std::string& market,
                      UtcTime at) {
        db([&](Connection& conn) {
            return storage::save_public_review_fetch(conn, {store, app_id, market}, true,
                                                     std::nullopt, at);
        });
    }
    // Active automatic jobs: (task tag, project id), sorted.
    std::vector<std::pair<std::string, std::int64_t>> jobs() {
        std::vector<std::pair<std::string, std::int64_t>> out;
        for (const auto& row :
             db([](Connection& conn) { return storage::list_active_jobs(conn); })) {
            EXPECT_FALSE(row.manual);
            auto payload = nlohmann::json::parse(*row.payload);
            out.emplace_back(payload.at("task").get<std::string>(), row.project_id.value_or(0));
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    std::size_t count_of(const std::string& task) {
        std::size_t n = 0;
        for (const auto& [t, p] : jobs()) n += t == task;
        return n;
    }
    std::optional<std::string> setting_text(std::string_view key) {
        return db([&](Connection& conn) { return read_setting_string(conn, key); });
    }
};

TEST_F(BackgroundTest, OneTickQueuesAtMostTwoChecksSyncsAndTermRefreshesAndOneRivalJob) {
    connect_apple_ads();
    Ids apps;
    for (const char* id : {"11", "12", "13"}) {
        const auto p = own_app(id, Store::apple, ProjectKind::mine, true);
        apps.push_back(p);
        db([&](Connection& conn) -> storage::Status {
            storage::ProjectPatch patch;
            patch.auto_check = storage::CheckSchedule::daily;
            VQ_TRY(storage::update_project_row(conn, p, patch, now()));
            return {};
        });
        report(p, 7, now() - 48h);
        review_fetch(Store::apple, id, "us", now() - 8 * 24h);
    }
    review_fetch(Store::apple, "999", "us", now() - 1h);
    SchedulerServices services;
    services.project_rivals = [](Engine&, const storage::ProjectRow&, std::string_view) {
        return ApiResult<std::vector<std::string>>{std::vector<std::string>{"999"}};
    };

    ASSERT_TRUE(scheduler_tick(*engine_, services));
    EXPECT_EQ(count_of("check"), 2u);
    EXPECT_EQ(count_of("review_sync"), 2u);
    EXPECT_EQ(count_of("search_terms"), 2u);
    EXPECT_EQ(count_of("rival_reviews"), 1u);

    ASSERT_TRUE(scheduler_tick(*engine_, services));
    EXPECT_EQ(count_of("check"), 3u);
    EXPECT_EQ(count_of("review_sync"), 3u);
    EXPECT_EQ(count_of("search_terms"), 3u);
    EXPECT_EQ(count_of("rival_reviews"), 1u) << "the first due project's twin ends the walk";
}

TEST_F(BackgroundTest, PopularityRefreshRunsOncePerMarker) {
    const auto apple_mine = own_app("21");
    const auto apple_rival = own_app("22", Store::apple, ProjectKind::competitor);
    own_app("com.play.app", Store::google);

    // No Apple Ads source: nothing queued, the marker written.
    ASSERT_TRUE(refresh_popularity_after_update(*engine_));
    EXPECT_TRUE(jobs().empty());
    EXPECT_EQ(setting_text(kPopularityMarkerKey), "0.10.0");

    db([&](Connection& conn) {
        return write_setting_string(conn, kPopularityMarkerKey, "0.9.0", now());
    });
    engine_->replace_popularity_providers(
        {std::make_shared<AppleAdsSource>(popularity::PopularitySource::google_ads_planner),
         std::make_shared<AppleAdsSource>(popularity::PopularitySource::apple_ads)});
    ASSERT_TRUE(refresh_popularity_after_update(*engine_));
    EXPECT_EQ(jobs(), (std::vector<std::pair<std::string, std::int64_t>>{
                          {"popularity", apple_mine}, {"popularity", apple_rival}}));
    EXPECT_EQ(setting_text(kPopularityMarkerKey), "0.10.0");
    ASSERT_TRUE(refresh_popularity_after_update(*engine_));
    EXPECT_EQ(jobs().size(), 2u);
}

TEST_F(BackgroundTest, ReviewSyncIsDueADayAfterTheLastSync) {
    const auto p = own_app("31", Store::apple, ProjectKind::mine, true);
    own_app("32");  // no console account
    own_app("33", Store::apple, ProjectKind::competitor, true);
    const auto sync_at = [&](UtcTime at) {
        db([&](Connection& conn) {
            return storage::save_review_sync(conn, p, at, std::nullopt, true, std::nullopt);
        });
    };
    sync_at(now() - 86399s);
    EXPECT_EQ(*queue_review_syncs(*engine_), 0u);
    sync_at(now() - 86400s);
    EXPECT_EQ(*queue_review_syncs(*engine_), 1u);
    EXPECT_EQ(*queue_review_syncs(*engine_), 0u) << "a twin is not a new job";
    EXPECT_EQ(jobs(), (std::vector<std::pair<std::string, std::int64_t>>{{"review_sync", p}}));
}

TEST(DueSearchTermRefreshes, DailyRetryAndWeeklyWithoutCampaignsOldestFirst) {
    const UtcTime now = from_unix_ms(1'700'000'000'000);
    auto report = [&](std::uint32_t days, std::uint32_t campaigns, bool fetched,
                      std::chrono::milliseconds age) {
        SearchTermReport r;
        r.days = days;
        r.campaigns = campaigns;
        if (fetched) r.fetched_at = now - age;
        r.checked_at = now - age;
        return r;
    };
    const std::vector<std::pair<std::int64_t, SearchTermReport>> reports{
        {1, report(7, 0, true, 6 * 24h)},  // no campaigns found: weekly, not yet
        {2, report(7, 3, true, 25h)},      // campaigns: daily, due
        {3, report(30, 0, false, 25h)},    // last fetch failed: daily, due
        {4, report(7, 0, true, 7 * 24h)},  // weekly, due
        {2, report(30, 3, true, 23h)},     // not yet
        {5, report(90, 1, true, 25h)},     // same check time as 2 and 3
    };
    const auto due = due_search_term_refreshes(reports, now);
    EXPECT_EQ(
        due,
        (std::vector<DueSearchTermRefresh>{
            {4, now - 7 * 24h, 7}, {2, now - 25h, 7}, {3, now - 25h, 30}, {5, now - 25h, 90}}));
}

TEST_F(BackgroundTest, SearchTermRefreshesNeedAppleAdsAndANumericOwnApp) {
    const auto numeric = own_app(" 41 ");
    const auto lettered = own_app("41a");
    const auto rival = own_app("42", Store::apple, ProjectKind::competitor);
    for (auto p : {numeric, lettered, rival}) report(p, 7, now() - 48h);
    report(numeric, 30, now() - 48h);

    EXPECT_EQ(queue_search_term_refreshes(*engine_), 0u) << "no Apple Ads account";
    connect_apple_ads();
    EXPECT_EQ(queue_search_term_refreshes(*engine_), 2u) << "7 and 30 days are no twins";
    EXPECT_EQ(jobs(), (std::vector<std::pair<std::string, std::int64_t>>{
                          {"search_terms", numeric}, {"search_terms", numeric}}));
    EXPECT_EQ(queue_search_term_refreshes(*engine_), 0u);
}

TEST_F(BackgroundTest, RivalReviewsNeedAWeekOldOwnFetchAndAFetchedRival) {
    const auto p = own_app("51");
    SchedulerServices services;
    services.project_rivals = [](Engine&, const storage::ProjectRow&, std::string_view country) {
        EXPECT_EQ(country, "us");
        return ApiResult<std::vector<std::string>>{std::vector<std::string>{"61", "62"}};
    };
    EXPECT_FALSE(queue_rival_reviews_refresh(*engine_, services)) << "no own fetch yet";
    review_fetch(Store::apple, "51", "us", now() - 604799s);
    review_fetch(Store::apple, "62", "us", now() - 1h);
    EXPECT_FALSE(queue_rival_reviews_refresh(*engine_, services)) << "not a week yet";
    review_fetch(Store::apple, "51", "us", now() - 604800s);
    EXPECT_FALSE(queue_rival_reviews_refresh(*engine_, SchedulerServices{}))
        << "no rivals without the rivals service";
    EXPECT_TRUE(queue_rival_reviews_refresh(*engine_, services));
    EXPECT_EQ(jobs(), (std::vector<std::pair<std::string, std::int64_t>>{{"rival_reviews", p}}));
}

TEST_F(BackgroundTest, RefreshAndMaintainEndsWithTheMaintenanceAndLogsStepErrors) {
    connect_apple_ads();
    SchedulerServices services;
    services.project_rivals = [](Engine&, const storage::ProjectRow&, std::string_view) {
        return ApiResult<std::vector<std::string>>{
            unexpected(api_error("internal", "rivals down"))};
    };
    own_app("71");
    review_fetch(Store::apple, "71", "us", now() - 8 * 24h);
    testkit::LogCapture logs;
    ASSERT_TRUE(refresh_and_maintain(*engine_, services));
    const auto failed = logs.with_message("rival reviews refresh not queued");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(*failed[0].field("error"), "rivals down");
    EXPECT_EQ(setting_text(kRetentionDayKey), format_day(utc_day(now())));
    EXPECT_EQ(setting_text(kOptimizeDayKey), format_day(utc_day(now())));
}

}  // namespace
}  // namespace vorlaquin::engine
