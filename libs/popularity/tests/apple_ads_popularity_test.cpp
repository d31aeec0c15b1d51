#include "vorlaquin/popularity/apple_ads_popularity.hpp"
#include "apple_ads_fixture.hpp"

namespace vorlaquin::popularity {
namespace {

using testkit::fake_json;
using State = SourceHealth::State;

const std::string kInsights = "/v1/insights/apps/search-term-popularity/query";

struct AppleAdsPopularityTest : AppleAdsTest {
    std::shared_ptr<AppleAdsProvider> provider;

    void SetUp() override {
        serve_token();
        AppleAdsConfig c = config();
        c.account_id = 42;
        provider = std::make_shared<AppleAdsProvider>(make_client(c));
        clock->set_now(UtcTime(day_start(*parse_day("2025-06-15")) + std::chrono::hours(9)));
    }

    Result<PopularityFetch, PopularityError> fetch(std::vector<std::string> phrases,
                                                   Store store = Store::apple) {
        return provider->fetch({"us", store, std::move(phrases), std::nullopt});
    }
};

std::string rows_page(const nlohmann::json& rows) {
    return nlohmann::json{{"result", {{"rows", rows}}}}.dump();
}

TEST_F(AppleAdsPopularityTest, SendsBatchesOfAHundredForTheLastFourWholeWeeks) {
    server.set_default("POST", kInsights, fake_json(rows_page(nlohmann::json::array())));
    std::vector<std::string> phrases;
    for (int i = 0; i < 250; ++i) phrases.push_back("phrase " + std::to_string(i));
    phrases.push_back(" phrase   7");  // a repeat in another spacing is asked once
    phrases.push_back("   ");

    auto fetched = fetch(phrases);
    ASSERT_TRUE(fetched) << display_popularity_error(fetched.error());
    EXPECT_EQ(fetched->unreported.size(), 250u);
    EXPECT_TRUE(fetched->rows.empty());

    const auto requests = server.requests_to(kInsights);
    ASSERT_EQ(requests.size(), 3u);
    std::size_t next = 0;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].header("x-ap-context"), "adAccountId=42");
        const auto body = body_of(requests[i]);
        std::vector<std::string> batch;
        for (std::size_t n = next; n < std::min<std::size_t>(next + 100, 250); ++n) {
            batch.push_back("phrase " + std::to_string(n));
        }
        next += batch.size();
        EXPECT_EQ(body,
                  (nlohmann::json{
                      {"fields", {"searchPopularity1to100", "searchPopularity1to5"}},
                      {"filters",
                       {{{"field", "countryOrRegion"}, {"operator", "EQUALS"}, {"value", "US"}},
                        {{"field", "searchTerm"}, {"operator", "IN"}, {"value", batch}}}},
                      {"pagination", {{"offset", 0}, {"pageSize", 1000}}},
                      {"timeRange",
                       {{"start", "2025-05-18"},
                        {"end", "2025-06-14"},
                        {"granularity", "WEEKLY_SUN_SAT"}}}}))
            << i;
    }
    EXPECT_EQ(next, 250u);
    EXPECT_EQ(provider->status(), (SourceHealth{State::ok, "Apple Ads"}));
}

TEST_F(AppleAdsPopularityTest, ScoresTheBestRowOfEachPhrase) {
    server.enqueue("POST", kInsights, fake_json(rows_page(R"([
        {"searchTerm":"Photo Editor","countryOrRegion":"US","searchPopularity1to100":37.5},
        {"searchTerm":"video","countryOrRegion":"US","genre":null,"searchPopularity1to5":3},
        {"searchTerm":"empty","countryOrRegion":"US","searchPopularity1to100":null},
        {"searchTerm":"not asked","countryOrRegion":"US","searchPopularity1to100":90}
    ])"_json)));
    const UtcTime asked_at = clock->now();  // the pacing waits come after
    auto fetched = fetch({"photo  editor", "video", "empty", "Photo editor"});
    ASSERT_TRUE(fetched) << display_popularity_error(fetched.error());
    std::vector<std::tuple<std::string, double, int>> rows;
    for (const auto& row : fetched->rows) {
        EXPECT_EQ(row.fetched_at, asked_at);
        EXPECT_EQ(row.source, PopularitySource::apple_ads);
        EXPECT_EQ(row.country, "us");
        rows.emplace_back(row.phrase, row.raw, row.score);
    }
    EXPECT_EQ(rows, (std::vector<std::tuple<std::string, double, int>>{{"photo  editor", 37.5, 38},
                                                                       {"video", 3, 60}}));
    EXPECT_EQ(fetched->unreported, std::vector<std::string>{"empty"});
    EXPECT_EQ(fetched->source_kind, PopularitySource::apple_ads);
}

TEST_F(AppleAdsPopularityTest, GooglePlayIsUnsupportedAndKeepsTheHealth) {
    ASSERT_EQ(provider->test(), (SourceHealth{State::ok, "ad account 42"}));
    auto fetched = fetch({"photo"}, Store::google);
    EXPECT_EQ(display_popularity_error(fetched.error()),
              "unsupported: Apple Ads popularity covers App Store storefronts only");
    EXPECT_EQ(provider->status(), (SourceHealth{State::ok, "ad account 42"}));
    EXPECT_EQ(server.request_count(), 0u);

    // Blank phrases send nothing either, and count as a successful fetch.
    auto blank = fetch({" ", ""});
    ASSERT_TRUE(blank);
    EXPECT_TRUE(blank->unreported.empty());
    EXPECT_EQ(provider->status(), (SourceHealth{State::ok, "Apple Ads"}));
    EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(AppleAdsPopularityTest, AFailedBatchFailsTheFetchAndTheHealth) {
    std::vector<std::string> phrases;
    for (int i = 0; i < 150; ++i) phrases.push_back("p" + std::to_string(i));
    server.enqueue("POST", kInsights, fake_json(rows_page(R"([
        {"searchTerm":"p1","countryOrRegion":"US","searchPopularity1to100":50}])"_json)));
    server.enqueue("POST", kInsights, fake_json("no access", 403));
    auto fetched = fetch(phrases);
    EXPECT_EQ(fetched.error(),
              PopularityError::forbidden("Apple Ads API role lacks access: no access"));
    EXPECT_EQ(
        provider->status(),
        (SourceHealth{State::refused, "forbidden: Apple Ads API role lacks access: no access"}));

    server.enqueue("POST", kInsights, fake_json(R"({"result":{"rows":[{"searchTerm":"p1"}]}})"));
    EXPECT_EQ(display_popularity_error(fetch({"p1"}).error()),
              "unexpected response: Apple Ads response: missing field `countryOrRegion`");
    EXPECT_EQ(provider->status().state, State::failing);
}

TEST_F(AppleAdsPopularityTest, TestsNameTheAdAccountOrWhyNot) {
    // The org id of the settings answers without a request.
    EXPECT_EQ(provider->test(), (SourceHealth{State::ok, "ad account 42"}));
    EXPECT_EQ(server.request_count(), 0u);

    auto listed = std::make_shared<AppleAdsProvider>(make_client(config()));
    EXPECT_EQ(listed->status(), SourceHealth{});
    server.enqueue("GET", "/v1/acls", fake_json(R"({"result":{"acls":[
        {"adAccount":{"id":1}},{"adAccount":{"id":2}}]}})"));
    EXPECT_EQ(listed->test(),
              (SourceHealth{State::refused,
                            "not configured: 2 Apple Ads ad accounts available; choose one in "
                            "settings"}));
    server.enqueue("GET", "/v1/acls", fake_json(R"({"result":{"acls":[
        {"adAccount":{"id":1}},{"adAccount":{"id":2}}]}})"));
    EXPECT_EQ(display_popularity_error(listed->fetch({"us", Store::apple, {"a"}, {}}).error()),
              "not configured: 2 Apple Ads ad accounts available; choose one in settings");
    EXPECT_EQ(server.requests_to(kInsights).size(), 0u);
}

TEST(BestSearchTermRows, NewestPeriodThenHighestScoreWins) {
    auto row = [](std::string term, std::optional<std::string> week, std::optional<double> of100,
                  std::optional<double> of5 = std::nullopt, std::optional<std::string> month = {}) {
        return SearchTermRow{std::move(term),  "US",  std::nullopt, std::move(week),
                             std::move(month), of100, of5};
    };
    struct Case {
        std::string name;
        std::vector<SearchTermRow> rows;
        std::optional<int> score;
        double raw = 0;
    };
    const std::vector<Case> cases = {
        {"newer week wins", {row("a", "2025-05-18", 70), row("a", "2025-05-25", 40)}, 40, 40},
        {"same week, higher", {row("a", "2025-05-18", 40), row("a", "2025-05-18", 70)}, 70, 70},
        {"equal keeps first", {row("a", "2025-05-18", 40, 1), row("a", "2025-05-18", 40)}, 40, 40},
        {"prefix sorts first",
         {row("a", {}, 90, {}, "2025-05"), row("a", "2025-05-18", 10)},
         10,
         10},
        {"later month wins", {row("a", "2025-05-18", 90), row("a", {}, 10, {}, "2025-06")}, 10, 10},
        {"100.7 clamps", {row("a", {}, 100.7)}, 100, 100.7},
        {"negative clamps", {row("a", {}, -3)}, 0, -3},
        {"halves round up", {row("a", {}, 37.5)}, 38, 37.5},
        {"1to5 doubled", {row("a", {}, std::nullopt, 3)}, 60, 3},
        {"1to5 huge", {row("a", {}, std::nullopt, 1e308)}, 0, 1e308},
        {"no value skipped", {row("a", {}, std::nullopt)}, std::nullopt},
        {"capitals match", {row(" A\t", {}, 5)}, 5, 5},
        {"unasked skipped", {row("b", {}, 5)}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto best = best_search_term_rows(c.rows, {"a"});
        auto hit = best.find("a");
        ASSERT_EQ(hit != best.end(), c.score.has_value()) << c.name;
        if (!c.score) continue;
        EXPECT_EQ(hit->second.score, *c.score) << c.name;
        EXPECT_EQ(hit->second.raw, c.raw) << c.name;
    }
}

TEST(PopularityWeeks, EndOnTheLastSaturdayBeforeToday) {
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"2025-06-15", "2025-05-18", "2025-06-14"},  // Sunday
        {"2025-06-16", "2025-05-18", "2025-06-14"},  // Monday
        {"2025-06-14", "2025-05-11", "2025-06-07"},  // Saturday
    };
    for (const auto& [today, start, end] : cases) {
        const auto [first, last] = popularity_weeks(*parse_day(today), 4);
        EXPECT_EQ(format_day(first), start) << today;
        EXPECT_EQ(format_day(last), end) << today;
    }
}

}  // namespace
}  // namespace vorlaquin::popularity
