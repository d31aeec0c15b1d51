#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "vorlaquin/popularity/google_ads.hpp"
#include "vorlaquin/testkit/fake_http_server.hpp"

namespace vorlaquin::popularity {
namespace {

using std::chrono::milliseconds;
using testkit::fake_json;
using State = SourceHealth::State;

constexpr std::string_view kApiPath = "/v26/customers/1234567890:generateKeywordHistoricalMetrics";
constexpr std::string_view kToken = R"({"access_token":"ya29.token-one","expires_in":3599})";

struct KeywordPlannerTest : ::testing::Test {
    testkit::FakeHttpServer server;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<KeywordPlannerClient> client;
    std::shared_ptr<KeywordPlannerProvider> provider;

    void SetUp() override {
        netkit::HttpClientConfig config;
        config.proxy = netkit::ProxySetting::off();
        config.request_timeout = milliseconds(5'000);
        KeywordPlannerSettings settings;
        settings.client_id = "client-id";
        settings.client_secret = "client-secret";
        settings.refresh_token = "refresh-token";
        settings.developer_token = "dev-token";
        settings.customer_id = "123-456-7890";
        settings.manager_customer_id = "111 222 3333";
        settings.endpoints = {server.base_url() + "/token", server.base_url() + "//"};
        client = *KeywordPlannerClient::create(settings, *netkit::build_http_client(config, clock));
        provider = std::make_shared<KeywordPlannerProvider>(client);
        server.set_default("POST", "/token", fake_json(std::string(kToken)));
    }

    Result<PopularityFetch, PopularityError> fetch(std::vector<std::string> phrases,
                                                   std::string country = "us",
                                                   std::optional<std::string> language = {}) {
        return provider->fetch({country, Store::google, std::move(phrases), std::move(language)});
    }
};

TEST_F(KeywordPlannerTest, SendsOneRequestAndScoresExactAndCloseVariantAnswers) {
    server.enqueue("POST", kApiPath, fake_json(R"({"results":[
        {"text":"photo editor","keywordMetrics":{"avgMonthlySearches":"1000"}},
        {"text":"video maker","closeVariants":["video makers","photo app"],
         "keywordMetrics":{"avgMonthlySearches":9}},
        {"text":"photo app","keywordMetrics":{"avgMonthlySearches":100000}},
        {"text":"no metrics"}]})"));
    auto fetched = fetch({"Photo Editor", "photo  editor", "Video Makers", "photo app",
                          "no metrics", std::string(81, 'a')});
    ASSERT_TRUE(fetched) << display_popularity_error(fetched.error());

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].body,
              "grant_type=refresh_token&client_id=client-id&client_secret=client-secret&"
              "refresh_token=refresh-token");
    const auto& api = requests[1];
    EXPECT_EQ(api.target, kApiPath);
    EXPECT_EQ(api.body,
              R"({"geoTargetConstants":["geoTargetConstants/2840"],"includeAdultKeywords":false,)"
              R"("keywordPlanNetwork":"GOOGLE_SEARCH","keywords":["Photo Editor","Video Makers",)"
              R"("photo app","no metrics"],"language":"languageConstants/1000"})");
    EXPECT_EQ(api.header("authorization"), "Bearer ya29.token-one");
    EXPECT_EQ(api.header("developer-token"), "dev-token");
    EXPECT_EQ(api.header("login-customer-id"), "1112223333");
    EXPECT_EQ(api.header("content-type"), "application/json");

    std::vector<std::tuple<std::string, double, int>> rows;
    for (const auto& row : fetched->rows) {
        EXPECT_EQ(row.source, PopularitySource::google_ads_planner);
        EXPECT_EQ(row.fetched_at, clock->now());
        rows.emplace_back(row.phrase, row.raw, row.score);
    }
    EXPECT_EQ(rows,
              (std::vector<std::tuple<std::string, double, int>>{
                  {"Photo Editor", 1000, 43}, {"Video Makers", 9, 14}, {"photo app", 100000, 71}}));
    EXPECT_EQ(fetched->unreported, (std::vector<std::string>{"no metrics", std::string(81, 'a')}));
    EXPECT_EQ(provider->status(), (SourceHealth{State::ok, "Google Ads Keyword Planner"}));
}

TEST_F(KeywordPlannerTest, SendsBatchesOfAThousand) {
    server.set_default("POST", kApiPath, fake_json("{}"));
    std::vector<std::string> phrases;
    for (int i = 0; i < 2500; ++i) phrases.push_back("phrase " + std::to_string(i));
    auto fetched = fetch(phrases);
    ASSERT_TRUE(fetched);
    std::vector<std::size_t> sizes;
    for (const auto& request : server.requests_to(kApiPath)) {
        sizes.push_back(nlohmann::json::parse(request.body)["keywords"].size());
    }
    EXPECT_EQ(sizes, (std::vector<std::size_t>{1000, 1000, 500}));
    EXPECT_EQ(server.requests_to("/token").size(), 1u);
    EXPECT_EQ(fetched->unreported.size(), 2500u);
}

TEST_F(KeywordPlannerTest, BasicAccessRefusalIsForbidden) {
    server.enqueue(
        "POST", kApiPath,
        fake_json(R"({"error":{"message":"denied","details":["CLOUD_PROJECT_NOT_APPROVED"]}})",
                  403));
    auto fetched = fetch({"photo"});
    ASSERT_FALSE(fetched);
    EXPECT_EQ(fetched.error(),
              PopularityError::forbidden(
                  "Keyword Planner needs Basic access for your Google Cloud project. In Google "
                  "Cloud, open Google Ads API > Overview, verify your brand, then apply for Basic "
                  "access."));
    EXPECT_EQ(provider->status().state, State::refused);
}

TEST_F(KeywordPlannerTest, A401RefreshesTheTokenOnce) {
    server.enqueue("POST", kApiPath, fake_json(R"({"error":{"message":"expired"}})", 401));
    server.enqueue("POST", kApiPath, fake_json(R"({"results":[]})"));
    EXPECT_TRUE(fetch({"photo"}));
    EXPECT_EQ(server.requests_to("/token").size(), 2u);
    EXPECT_EQ(server.requests_to(kApiPath).size(), 2u);

    // A second 401 in a row is the credentials' fault; the body's secrets are masked.
    server.enqueue("POST", kApiPath, fake_json("bad", 401));
    server.enqueue("POST", kApiPath,
                   fake_json(R"({"error":{"message":"token ya29.token-one for dev-token"}})", 401));
    auto refused = fetch({"photo"});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), PopularityError::auth_failed(
                                   "Google Ads rejected the credentials: token *** for ***"));
    EXPECT_EQ(server.requests_to("/token").size(), 3u);
}

TEST_F(KeywordPlannerTest, RefreshTokenRefusalNamesTheStatus) {
    server.set_default("POST", "/token",
                       fake_json(R"({"error":"invalid_grant","token":"refresh-token"})", 400));
    auto fetched = fetch({"photo"});
    ASSERT_FALSE(fetched);
    EXPECT_EQ(fetched.error(),
              PopularityError::auth_failed("Google rejected the OAuth refresh token (400): "
                                           R"({"error":"invalid_grant","token":"***"})"));
}

TEST_F(KeywordPlannerTest, ResendsThrottledRequestsWithGrowingWaits) {
    for (int i = 0; i < 3; ++i) server.enqueue("POST", kApiPath, fake_json("busy", 503));
    server.enqueue("POST", kApiPath, fake_json("{}"));
    ASSERT_TRUE(fetch({"photo"}));
    // One second of spacing after the token request, then the back-off waits.
    EXPECT_EQ(clock->sleeps(), (std::vector<milliseconds>{milliseconds(1000), milliseconds(2000),
                                                          milliseconds(4000), milliseconds(8000)}));

    clock->advance(std::chrono::seconds(10));
    clock->clear_sleeps();
    for (int i = 0; i < 6; ++i) {
        server.enqueue("POST", kApiPath, {429, {{"retry-after", "120"}}, "slow down"});
    }
    auto limited = fetch({"photo"});
    ASSERT_FALSE(limited);
    EXPECT_EQ(display_popularity_error(limited.error()), "rate limited (retry after Some(120s))");
    EXPECT_EQ(clock->sleeps(), std::vector<milliseconds>(5, milliseconds(60'000)));
}

TEST_F(KeywordPlannerTest, LowRemainingQuotaHoldsTheNextSend) {
    server.enqueue("POST", kApiPath,
                   {200, {{"ratelimit-remaining", "2"}, {"ratelimit-reset", "30"}}, "{}"});
    server.enqueue("POST", kApiPath, fake_json("{}"));
    ASSERT_TRUE(fetch({"photo"}));
    clock->clear_sleeps();
    ASSERT_TRUE(fetch({"photo"}));
    EXPECT_EQ(clock->sleeps(), std::vector<milliseconds>{milliseconds(30'000)});
}

TEST_F(KeywordPlannerTest, TestProbesWeatherAndLabelsTheCustomer) {
    server.enqueue("POST", kApiPath, fake_json(R"({"results":[]})"));
    EXPECT_EQ(provider->test(), (SourceHealth{State::ok, "customer 1234567890"}));
    EXPECT_EQ(nlohmann::json::parse(server.requests_to(kApiPath).at(0).body)["keywords"],
              nlohmann::json::array({"weather"}));
}

TEST_F(KeywordPlannerTest, UnsupportedMarketsSendNothingAndKeepTheHealth) {
    auto country = fetch({"photo"}, "Xx ");
    EXPECT_EQ(country.error(),
              PopularityError::unsupported("no Google Ads geo target for country 'Xx '"));
    auto language = fetch({"photo"}, "us", "haw");
    EXPECT_EQ(language.error(),
              PopularityError::unsupported("Google Ads has no language constant for 'haw'"));
    EXPECT_EQ(server.request_count(), 0u);
    EXPECT_EQ(provider->status().state, State::untested);
}

TEST(GoogleAdsLanguageConstant, MapsTagsToConstants) {
    const std::vector<std::pair<std::string, std::uint32_t>> cases = {
        {"zh-Hant", 1018}, {"zh_TW", 1018},  {"zh-HK", 1018}, {"zh", 1017},    {"zh-Hans", 1017},
        {"zh-CN", 1017},   {"fil-PH", 1042}, {"he", 1027},    {"nb-NO", 1013}, {"nn", 1013},
        {"fr_CH", 1002},   {" EN ", 1000},   {"iw", 1027},    {"ta", 1130}};
    for (const auto& [tag, id] : cases) EXPECT_EQ(google_ads_language_constant(tag), id) << tag;
    for (const char* tag : {"", "sw"}) {
        EXPECT_EQ(google_ads_language_constant(tag).error().message,
                  "Google Ads has no language constant for '" + std::string(tag) + "'");
    }
    EXPECT_EQ(google_ads_geo_target(" US "), 2840u);
    EXPECT_EQ(google_ads_default_language("ch"), "de");
}

TEST(MapGoogleAdsResponse, ReadsResultsAndMapsStatuses) {
    auto searches = [](std::string body) -> std::optional<std::int64_t> {
        auto results = map_google_ads_response(200, body);
        if (!results) return -1;
        return results->at(0).keyword_metrics->avg_monthly_searches;
    };
    EXPECT_EQ(
        searches(R"({"results":[{"text":"a","keywordMetrics":{"avgMonthlySearches":"1200"}}]})"),
        1200);
    EXPECT_EQ(
        searches(R"({"results":[{"text":"a","keywordMetrics":{"avgMonthlySearches":1200}}]})"),
        1200);
    EXPECT_EQ(
        searches(R"({"results":[{"text":"a","keywordMetrics":{"avgMonthlySearches":"+7"}}]})"), 7);
    EXPECT_EQ(
        searches(R"({"results":[{"text":"a","keywordMetrics":{"avgMonthlySearches":null}}]})"),
        std::nullopt);
    for (const char* bad :
         {R"({"results":[{"text":"a","keywordMetrics":{"avgMonthlySearches":"12.5"}}]})",
          R"({"results":[{"text":"a","keywordMetrics":{"avgMonthlySearches":12.5}}]})",
          R"({"results":[{"text":"a","keywordMetrics":{"avgMonthlySearches":""}}]})",
          R"({"results":[{"text":"a","closeVariants":null}]})",
          R"({"results":[{"keywordMetrics":{}}]})", "{"}) {
        auto results = map_google_ads_response(200, bad);
        ASSERT_FALSE(results) << bad;
        EXPECT_TRUE(results.error().message.starts_with("Google Ads response: ")) << bad;
    }
    EXPECT_TRUE(map_google_ads_response(200, "{}")->empty());
    EXPECT_FALSE(
        map_google_ads_response(200, R"({"results":[{"text":"a"}]})")->at(0).keyword_metrics);
    EXPECT_EQ(map_google_ads_response(500, R"({"error":{"message":"quota"}})").error(),
              PopularityError::upstream(500, "quota"));
    EXPECT_EQ(map_google_ads_response(500, R"({"error":"quota"})").error(),
              PopularityError::upstream(500, R"({"error":"quota"})"));
    EXPECT_EQ(map_google_ads_response(403, R"({"error":{"message":"no"}})").error().message,
              "Google Ads denied access. Check that this Google login can open the Google Ads "
              "account: no");
}

}  // namespace
}  // namespace vorlaquin::popularity
