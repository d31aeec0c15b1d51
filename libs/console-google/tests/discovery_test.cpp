// Play app discovery against a fake Reporting API and token endpoint on 127.0.0.1: paging, the
// records of a page, the 401 resend, and where the reporting client may send credentials.
#include <gtest/gtest.h>

#include "play_fake.hpp"
#include "vorlaquin/console-google/discovery.hpp"

namespace vorlaquin::console_google::testing {
namespace {

const std::string kSearchPath = "/v1beta1/apps:search";

struct DiscoveryTest : ::testing::Test {
    testkit::FakeHttpServer server;
    std::unique_ptr<PlayReportingClient> client;

    void SetUp() override {
        server.set_default("POST", "/token",
                           testkit::fake_json(R"({"access_token":"tok-1","expires_in":3600})"));
        PlayEndpointOverrides overrides;
        overrides.reporting_base = server.base_url() + "/v1beta1";  // no trailing "/"
        overrides.token_url = server.base_url() + "/token";
        auto built = build_play_reporting_client(overrides, key_text());
        ASSERT_TRUE(built) << display_play_error(built.error());
        client = std::make_unique<PlayReportingClient>(std::move(*built));
    }
    std::size_t searches() const { return server.requests_to(kSearchPath).size(); }
};

TEST_F(DiscoveryTest, AnEmptyAnswerEndsTheRunAfterOneRequest) {
    server.enqueue("GET", kSearchPath, testkit::fake_json("{}"));
    auto apps = list_play_apps(*client);
    ASSERT_TRUE(apps) << display_play_error(apps.error());
    EXPECT_TRUE(apps->empty());
    ASSERT_EQ(searches(), 1u);
    const auto request = server.requests_to(kSearchPath).front();
    EXPECT_EQ(request.query(), "pageSize=100");
    EXPECT_EQ(request.header("Authorization"), "Bearer tok-1");
}

TEST_F(DiscoveryTest, PagesAreFollowedAndAppsKeptOnceInFirstSeenOrder) {
    server.enqueue("GET", kSearchPath, testkit::fake_json(R"({"apps":[
        {"packageName":"  com.example.app ","displayName":" Example "},
        {"packageName":"com.example.app","displayName":"Second"},
        {"displayName":"no package"}, {"packageName":null}, {"packageName":"   "},
        {"packageName":"com.blank.name","displayName":"   "}],
        "nextPageToken":"p/2", "ignored":{"x":1,"x":2}})"));
    server.enqueue("GET", kSearchPath, testkit::fake_json(R"({"apps":[
        {"packageName":"com.blank.name","displayName":"Later"},
        {"packageName":"com.third.app"}],"nextPageToken":""})"));
    auto apps = list_play_apps(*client);
    ASSERT_TRUE(apps) << display_play_error(apps.error());
    const std::vector<DiscoveredPlayApp> expected = {
        {"com.example.app", " Example "},
        {"com.blank.name", std::nullopt},
        {"com.third.app", std::nullopt},
    };
    EXPECT_EQ(*apps, expected);
    const auto asked = server.requests_to(kSearchPath);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].query(), "pageSize=100&pageToken=p%2F2");
}

TEST_F(DiscoveryTest, AServerThatAlwaysPagesOnIsAskedTwentyTimes) {
    server.set_default("GET", kSearchPath,
                       testkit::fake_json(R"({"apps":[{"packageName":"com.a.b"}],"nextPageToken":"more"})"));
    auto apps = list_play_apps(*client);
    ASSERT_TRUE(apps) << display_play_error(apps.error());
    EXPECT_EQ(apps->size(), 1u);
    EXPECT_EQ(searches(), kDiscoveryMaxPages);
}

TEST_F(DiscoveryTest, UnreadablePagesFailTheWholeRun) {
    struct Case {
        std::string body;
        std::string message_start;
    };
    const std::vector<Case> cases = {
        {R"({"apps":[],"apps":[]})", "unexpected Google Play response: apps:search: duplicate field `apps`"},
        {R"({"apps":[{"packageName":"a.b","packageName":"c.d"}]})",
         "unexpected Google Play response: apps:search: duplicate field `packageName`"},
        {"", "unexpected Google Play response: apps:search: "},
        {R"({"apps":{}})", "unexpected Google Play response: apps:search: invalid type"},
        {R"({"apps":[]} x)", "unexpected Google Play response: apps:search: "},
    };
    for (const auto& c : cases) {
        // A first page that reads well: its apps are not given when a later page fails.
        server.enqueue("GET", kSearchPath,
                       testkit::fake_json(R"({"apps":[{"packageName":"com.a.b"}],"nextPageToken":"2"})"));
        server.enqueue("GET", kSearchPath, testkit::fake_text(200, c.body, "application/json"));
        auto apps = list_play_apps(*client);
        ASSERT_FALSE(apps) << c.body;
        EXPECT_EQ(apps.error().kind, PlayError::Kind::Unexpected) << c.body;
        EXPECT_TRUE(display_play_error(apps.error()).starts_with(c.message_start))
            << c.body << " -> " << display_play_error(apps.error());
    }
}

TEST_F(DiscoveryTest, A401IsResentOnceWithAFreshToken) {
    server.enqueue("GET", kSearchPath, testkit::fake_json("{}", 401));
    server.enqueue("GET", kSearchPath, testkit::fake_json(R"({"apps":[{"packageName":"com.a.b"}]})"));
    auto apps = list_play_apps(*client);
    ASSERT_TRUE(apps) << display_play_error(apps.error());
    EXPECT_EQ(apps->size(), 1u);
    EXPECT_EQ(server.requests_to("/token").size(), 2u);

    server.enqueue("GET", kSearchPath, testkit::fake_json("{}", 401));
    server.enqueue("GET", kSearchPath, testkit::fake_json("{}", 401));
    const std::size_t before = searches();
    auto refused = list_play_apps(*client);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, PlayError::Kind::TokenRejected);
    EXPECT_EQ(searches() - before, 2u);
}

TEST_F(DiscoveryTest, OtherStatusesMapWithoutRetryTime) {
    server.enqueue("GET", kSearchPath,
                   testkit::FakeResponse{429, {{"Retry-After", "30"}}, "{}", {}});
    auto apps = list_play_apps(*client);
    ASSERT_FALSE(apps);
    EXPECT_EQ(apps.error(), PlayError::rate_limited(std::nullopt));
    EXPECT_EQ(searches(), 1u);
}

TEST(DiscoveryClient, OverridesCountOnlyTogetherAndOnlyOnAllowedHosts) {
    testkit::FakeHttpServer server;
    PlayEndpointOverrides only_base;
    only_base.reporting_base = server.base_url() + "/v1beta1/";
    auto defaults = build_play_reporting_client(only_base, key_text());
    ASSERT_TRUE(defaults) << display_play_error(defaults.error());
    EXPECT_EQ(defaults->base, "https://playdeveloperreporting.googleapis.com/v1beta1/");
    EXPECT_EQ(defaults->token_source.token_url, "https://oauth2.googleapis.com/token");

    PlayEndpointOverrides elsewhere;
    elsewhere.reporting_base = "https://reports.example.com/v1beta1/";
    elsewhere.token_url = server.base_url() + "/token";
    auto refused = build_play_reporting_client(elsewhere, key_text());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), PlayError::of(PlayError::Kind::RefusedHost, "reports.example.com"));

    PlayEndpointOverrides plain_http;
    plain_http.reporting_base = "http://playdeveloperreporting.googleapis.com/v1beta1/";
    plain_http.token_url = "https://oauth2.googleapis.com/token";
    auto insecure = build_play_reporting_client(plain_http, key_text());
    ASSERT_FALSE(insecure);
    EXPECT_EQ(insecure.error().kind, PlayError::Kind::RefusedHost);

    PlayEndpointOverrides local_token;
    local_token.reporting_base = "https://playdeveloperreporting.googleapis.com/v1beta1/";
    local_token.token_url = server.base_url() + "/token";
    auto half_local = build_play_reporting_client(local_token, key_text());
    ASSERT_FALSE(half_local);
    EXPECT_EQ(half_local.error().kind, PlayError::Kind::RefusedHost);
    EXPECT_EQ(server.request_count(), 0u);
}

TEST(DiscoveryUrl, StaysBelowTheBaseAndOnItsOrigin) {
    auto url = apps_search_url("https://h.test/api/v1beta1/", std::string("a b"));
    ASSERT_TRUE(url) << display_play_error(url.error());
    EXPECT_EQ(*url, "https://h.test/api/v1beta1/apps:search?pageSize=100&pageToken=a+b");
}

}  // namespace
}  // namespace vorlaquin::console_google::testing
