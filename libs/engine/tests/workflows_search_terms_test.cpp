#include "commands_fixture.hpp"
#include "vorlaquin/engine/commands/entry.hpp"
#include "vorlaquin/engine/job_ctx.hpp"
#include "vorlaquin/engine/popularity/apple_ads.hpp"
#include "vorlaquin/engine/runner.hpp"
#include "vorlaquin/engine/search_terms/search_terms.hpp"
#include "vorlaquin/engine/wire/credentials.hpp"
#include "vorlaquin/storage/popularity_accounts.hpp"
#include "vorlaquin/testkit/fake_http_server.hpp"
#include "vorlaquin/testkit/paths.hpp"

namespace vorlaquin::engine::testing {
namespace {

using popularity::PopularityError;
using popularity::SearchTermReportRow;
using storage::SearchTermStat;
using testkit::fake_json;

constexpr std::uint64_t kTermsMax = std::numeric_limits<std::uint64_t>::max();

SearchTermReportRow terms_row(std::string country, std::optional<std::string> term,
                              std::optional<std::string> keyword, std::uint64_t impressions,
                              std::optional<std::string> match_type = std::nullopt,
                              std::optional<std::string> source = std::nullopt) {
    SearchTermReportRow row;
    row.campaign_id = 1;
    row.country = std::move(country);
    row.term = std::move(term);
    row.keyword = std::move(keyword);
    row.match_type = std::move(match_type);
    row.source = std::move(source);
    row.impressions = impressions;
    return row;
}

TEST(SearchTermsAggregation, GroupsByCountryAndNormalisedTerm) {
    std::vector<SearchTermReportRow> rows = {
        terms_row("us", "Photo  Editor", "Photo", 10, "EXACT", "AUTO"),
        terms_row("us", " photo editor", "photo", 5, "BROAD", "SEARCH"),
        terms_row("gb", "photo editor", std::nullopt, 1),
        terms_row("us", "named", std::nullopt, 2, std::nullopt, "LOW_VOLUME"),
        terms_row("us", "kept", std::nullopt, 3, std::nullopt, "low_volume"),
        terms_row("us", std::nullopt, std::nullopt, 4),
        terms_row("us", "   ", std::nullopt, 6, std::nullopt, "AUTO"),
    };
    const auto stats = aggregate_search_terms(std::move(rows));
    ASSERT_EQ(stats.size(), 4u);
    EXPECT_EQ(stats[0],
              (SearchTermStat{"us", "photo editor", "photo", "EXACT", "AUTO", 1, 15, 0, 0}));
    // LOW_VOLUME, no term and a blank term share the country's empty term; its source is that of
    // its first row with one.
    EXPECT_EQ(stats[1],
              (SearchTermStat{"us", "", std::nullopt, std::nullopt, "LOW_VOLUME", 0, 12, 0, 0}));
    EXPECT_EQ(stats[2],
              (SearchTermStat{"us", "kept", std::nullopt, std::nullopt, "low_volume", 0, 3, 0, 0}));
    EXPECT_EQ(stats[3].country, "gb");
    EXPECT_EQ(stats[3].term, "photo editor");
}

TEST(SearchTermsAggregation, PicksTheKeywordAndSumsWithoutOverflow) {
    struct KeywordCase {
        std::uint64_t beta;
        std::string expected;
    };
    for (const auto& [beta, expected] : std::vector<KeywordCase>{{7, "alpha"}, {8, "beta"}}) {
        const auto stats = aggregate_search_terms({terms_row("us", "t", "beta", beta, "BROAD"),
                                                   terms_row("us", "t", "Alpha", 7, "EXACT")});
        ASSERT_EQ(stats.size(), 1u);
        EXPECT_EQ(stats[0].keyword, expected);
        EXPECT_EQ(stats[0].keywords, 2u);
    }

    struct InstallCase {
        std::optional<std::uint64_t> total;
        std::uint64_t expected;
    };
    for (const auto& [total, expected] :
         std::vector<InstallCase>{{3, 5}, {9, 9}, {std::nullopt, 5}}) {
        auto row = terms_row("us", "t", std::nullopt, 1);
        row.tap_installs = 5;
        row.total_installs = total;
        EXPECT_EQ(aggregate_search_terms({row})[0].installs, expected);
    }

    const auto huge = aggregate_search_terms(
        {terms_row("us", "t", "k", kTermsMax - 1), terms_row("us", "t", "k", 5)});
    EXPECT_EQ(huge[0].impressions, kTermsMax);

    const std::string long_term(250, 'A');
    EXPECT_EQ(aggregate_search_terms({terms_row("us", long_term, std::nullopt, 1)})[0].term,
              std::string(200, 'a'));
}

TEST(SearchTermsAggregation, SortsByImpressionsTapsCountryTerm) {
    auto row = [](std::string country, std::string term, std::uint64_t impressions,
                  std::uint64_t taps) {
        auto r = terms_row(std::move(country), std::move(term), std::nullopt, impressions);
        r.taps = taps;
        return r;
    };
    const auto stats =
        aggregate_search_terms({row("us", "b", 5, 1), row("us", "a", 5, 1), row("gb", "z", 5, 1),
                                row("us", "c", 5, 2), row("US", "d", 9, 0)});
    std::vector<std::string> order;
    for (const auto& s : stats) order.push_back(s.country + "/" + s.term);
    EXPECT_EQ(order, (std::vector<std::string>{"us/d", "us/c", "gb/z", "us/a", "us/b"}));
}

TEST(SearchTermsMessages, WarningNamesThreeCampaignsAndCountsTheRest) {
    auto failures = [](std::size_t n) {
        std::vector<FailedCampaign> out;
        for (std::size_t i = 0; i < n; ++i) {
            out.push_back({std::string(1, static_cast<char>('A' + i)),
                           PopularityError::network(i == 0 ? "timeout" : "other")});
        }
        return out;
    };
    EXPECT_EQ(search_terms_warning({}, 4), std::nullopt);
    EXPECT_EQ(search_terms_warning(failures(2), 5),
              "Apple Ads didn't send the search terms of 2 of 5 campaigns (\"A\", \"B\"): network "
              "error: timeout. The other campaigns are shown.");
    EXPECT_EQ(search_terms_warning(failures(5), 7),
              "Apple Ads didn't send the search terms of 5 of 7 campaigns (\"A\", \"B\", \"C\", +2 "
              "more): network error: timeout. The other campaigns are shown.");
}

TEST(SearchTermsMessages, ErrorsBecomeSentences) {
    const std::string key =
        "Apple Ads didn't accept the API key. Reconnect Apple Ads in Settings › Popularity.";
    const std::string rate =
        "Apple Ads is limiting requests right now. Try again in a few minutes.";
    struct ErrorCase {
        PopularityError error;
        std::string message;
        bool replace_key;
    };
    const std::vector<ErrorCase> cases = {
        {PopularityError::not_configured("x"), key, true},
        {PopularityError::auth_failed("y"), key, true},
        {PopularityError::forbidden("z"),
         "Your Apple Ads API user can't read campaign reports. Give it a role with report access "
         "(API Read Only is enough).",
         false},
        {PopularityError::rate_limited(std::chrono::seconds(3)), rate, false},
        {PopularityError::upstream(400, "B"),
         "Apple Ads didn't send the search terms: upstream error 400: B", false},
        {PopularityError::unexpected_response("odd"),
         "Apple Ads didn't send the search terms: unexpected response: odd", false},
    };
    for (const auto& c : cases) {
        const ApiError api = search_terms_error_to_api(c.error);
        EXPECT_EQ(api.code, "popularity_error");
        EXPECT_EQ(api.message, c.message);
        EXPECT_EQ(api.action,
                  c.replace_key ? std::optional(ErrorAction::replace_key) : std::nullopt);
        EXPECT_FALSE(api.details);
    }
}

TEST(SearchTermsWindow, EndsTwoDaysBeforeToday) {
    using std::chrono::year;
    const auto [first, last] = search_terms_window(Day{year{2025} / 6 / 10}, 30);
    EXPECT_EQ(format_day(first), "2025-05-10");
    EXPECT_EQ(format_day(last), "2025-06-08");
    EXPECT_EQ(format_day(search_terms_window(Day{year{2025} / 6 / 10}, 7).first), "2025-06-02");
}

// A project of the user's own App Store app, Apple Ads connected to a fake Apple on 127.0.0.1, and
// the engine clock on 2025-06-10 at noon UTC (local time is UTC).
class SearchTermsRefreshTest : public CommandsFixture {
  protected:
    void configure(EngineConfig& config) override {
        config.endpoints.ads_token_url = server_.base_url() + "/auth/oauth2/token";
        config.endpoints.ads_base_url = server_.base_url() + "/v1";
    }

    void SetUp() override {
        CommandsFixture::SetUp();
        clock_->set_now(day_start(Day{std::chrono::year{2025} / 6 / 10}) + std::chrono::hours(12));
        project_ = add_project("Photos", "0123");
        state_changes();
        server_.set_default("POST", "/auth/oauth2/token",
                            fake_json(R"({"access_token":"t","expires_in":3600})"));
    }

    void connect_apple_ads() {
        const PopularityCredentials creds{AppleAdsCredentials{
            "client", "team", "key",
            wire::SecretText(testkit::read_source_file("libs/popularity/tests/data/p256_sec1.pem")),
            std::string("5")}};
        ASSERT_TRUE(engine_->secrets->set("popularity.apple_ads", credentials_secret_text(creds)));
        db([&](storage::Connection& conn) {
            return storage::upsert_popularity_account(conn, storage::PopularitySource::apple_ads,
                                                      "Apple Ads", "popularity.apple_ads",
                                                      std::nullopt, clock_->now());
        });
    }

    void serve_campaigns(int count) {
        nlohmann::json result = nlohmann::json::array();
        for (int i = 1; i <= count; ++i) {
            result.push_back({{"id", i},
                              {"name", std::string(1, static_cast<char>('A' + i - 1))},
                              {"promotedObjectType", "APPSTORE_APP"},
                              {"promotedObjectId", "0123"},
                              {"deleted", false}});
        }
        server_.enqueue("POST", "/v1/campaigns/query",
                        fake_json(nlohmann::json{{"result", result}}.dump()));
    }

    void serve_report(testkit::FakeResponse response) {
        server_.enqueue("POST", "/v1/reports/apps/searchterms/query", std::move(response));
    }

    static testkit::FakeResponse report_rows(const std::string& term, std::uint64_t impressions) {
        return fake_json(R"({"result":{"rows":[{"metadata":{"campaignId":1,"countryOrRegion":"US",
            "searchTermText":")" +
                         term + R"("},"totalMetrics":{"impressions":)" +
                         std::to_string(impressions) + R"(,"taps":1,"tapInstalls":1}}]}})");
    }

    // Queues search_terms.refresh through the command entry and runs the job on this thread.
    storage::JobRow refresh(std::uint32_t days) {
        const Action action{SearchTermsRefresh{std::to_string(project_), days}};
        const auto queued = run_action(*engine_, action, CommandOrigin::app);
        EXPECT_TRUE(queued) << queued.error().message;
        auto claimed = claim_next_job(*engine_);
        if (!claimed || !*claimed) {
            ADD_FAILURE() << "no job to run: " << (claimed ? "none" : claimed.error().message);
            return {};
        }
        const std::int64_t id = (*claimed)->row.id;
        engine_->running_jobs.fetch_add(1);  // as the pump counts a job it starts
        run_job(engine_, std::move(**claimed));
        return db([&](storage::Connection& conn) { return storage::read_job(conn, id); });
    }

    std::optional<storage::SearchTermReport> stored_report(std::int32_t days) {
        return db([&](storage::Connection& conn) {
            return storage::read_search_term_report(conn, project_, days);
        });
    }

    std::vector<SearchTermStat> stored_stats(std::int32_t days) {
        return db([&](storage::Connection& conn) {
            return storage::list_search_term_stats(conn, project_, days);
        });
    }

    bool announced_project() {
        for (const auto& change : state_changes()) {
            if (change && *change == std::vector<std::int64_t>{project_}) return true;
        }
        return false;
    }

    testkit::FakeHttpServer server_;
    std::int64_t project_ = 0;
};

TEST_F(SearchTermsRefreshTest, StoresTheReportWithAWarningForAFailedCampaign) {
    connect_apple_ads();
    serve_campaigns(3);
    serve_report(report_rows("Photo  Editor", 10));
    serve_report(testkit::fake_text(404, "gone"));
    serve_report(report_rows("photo editor", 5));

    const auto job = refresh(30);
    EXPECT_EQ(job.state, storage::JobState::done) << job.error.value_or("");
    const auto bodies = server_.requests_to("/v1/reports/apps/searchterms/query");
    ASSERT_EQ(bodies.size(), 3u);
    const auto range = nlohmann::json::parse(bodies[0].body)["timeRange"];
    EXPECT_EQ(range["start"], "2025-05-10");
    EXPECT_EQ(range["end"], "2025-06-08");
    EXPECT_EQ(nlohmann::json::parse(bodies[1].body)["filters"][0]["value"], "2");

    const auto report = stored_report(30);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->campaigns, 3u);
    EXPECT_EQ(format_day(*report->start_day), "2025-05-10");
    EXPECT_EQ(report->fetched_at, clock_->now());
    EXPECT_EQ(report->error, std::nullopt);
    EXPECT_EQ(report->warning,
              "Apple Ads didn't send the search terms of 1 of 3 campaigns (\"B\"): upstream error "
              "404: gone. The other campaigns are shown.");
    EXPECT_EQ(stored_stats(30),
              (std::vector<SearchTermStat>{
                  {"us", "photo editor", std::nullopt, std::nullopt, std::nullopt, 0, 15, 2, 2}}));
    EXPECT_TRUE(announced_project());
}

TEST_F(SearchTermsRefreshTest, AForbiddenReportStopsAndStoresTheRoleSentence) {
    connect_apple_ads();
    serve_campaigns(3);
    serve_report(report_rows("a", 1));
    serve_report(testkit::fake_text(403, "no role"));

    const auto job = refresh(7);
    const std::string role =
        "Your Apple Ads API user can't read campaign reports. Give it a role with report access "
        "(API Read Only is enough).";
    EXPECT_EQ(job.state, storage::JobState::failed);
    EXPECT_EQ(job.error, role);
    EXPECT_EQ(server_.requests_to("/v1/reports/apps/searchterms/query").size(), 2u);
    const auto report = stored_report(7);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->error, role);
    EXPECT_EQ(report->campaigns, 0u);
    EXPECT_TRUE(stored_stats(7).empty());
    EXPECT_TRUE(announced_project());
}

TEST_F(SearchTermsRefreshTest, EveryCampaignFailingFailsWithTheFirstError) {
    connect_apple_ads();
    serve_campaigns(2);
    serve_report(testkit::fake_text(404, "first"));
    serve_report(testkit::fake_text(404, "second"));
    const auto job = refresh(90);
    EXPECT_EQ(job.error, "Apple Ads didn't send the search terms: upstream error 404: first");

    // No campaign at all: an empty report of 0 campaigns, the earlier error cleared.
    serve_campaigns(0);
    EXPECT_EQ(refresh(90).state, storage::JobState::done);
    const auto report = stored_report(90);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->campaigns, 0u);
    EXPECT_EQ(report->error, std::nullopt);
    EXPECT_EQ(report->warning, std::nullopt);
}

TEST_F(SearchTermsRefreshTest, WithoutAppleAdsTheJobFailsAndRecordsIt) {
    const auto job = refresh(30);
    EXPECT_EQ(job.state, storage::JobState::failed);
    EXPECT_EQ(job.error, "Connect Apple Ads in Settings › Popularity first.");
    EXPECT_EQ(stored_report(30)->error, "Connect Apple Ads in Settings › Popularity first.");
    EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(SearchTermsRefreshTest, RefusalsBeforeTheClientStoreNothing) {
    connect_apple_ads();
    JobContext ctx(*engine_, std::nullopt, {});
    const auto idea = add_project_of(storage::ProjectKind::competitor, Store::apple, "55", "Rival");
    struct RefusalCase {
        std::int64_t project;
        std::uint32_t days;
        std::string message;
    };
    for (const auto& c : std::vector<RefusalCase>{
             {project_, 14, "Pick 7, 30 or 90 days."},
             {idea, 30,
              "Search terms come from your own Apple Ads campaigns, so they are only shown for "
              "your own apps."}}) {
        const auto status = refresh_search_terms(*engine_, ctx, c.project, c.days);
        ASSERT_FALSE(status);
        EXPECT_EQ(status.error().code, codes::invalid_input);
        EXPECT_EQ(status.error().message, c.message);
        EXPECT_FALSE(db([&](storage::Connection& conn) {
            return storage::read_search_term_report(conn, c.project, 30);
        }));
    }
    EXPECT_EQ(server_.request_count(), 0u);
    EXPECT_FALSE(announced_project());
}

TEST_F(SearchTermsRefreshTest, AStoppedRefreshIsRecordedAsStopped) {
    connect_apple_ads();
    std::stop_source stop;
    stop.request_stop();
    JobContext ctx(*engine_, std::nullopt, stop.get_token(), project_);
    const auto status = refresh_search_terms(*engine_, ctx, project_, 30);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().code, codes::cancelled);
    EXPECT_EQ(stored_report(30)->error, "stopped");
    EXPECT_EQ(server_.requests_to("/v1/campaigns/query").size(), 0u);
    EXPECT_TRUE(announced_project());
}

}  // namespace
}  // namespace vorlaquin::engine::testing
