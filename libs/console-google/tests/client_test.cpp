#include "vorlaquin/console-google/client.hpp"

#include <gtest/gtest.h>

#include "play_fake.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::console_google {
namespace {

using K = PlayError::Kind;
using netkit::HttpMethod;
using testing::api;
using testing::PlayFake;
using testkit::fake_json;
using testkit::fake_text;
using testkit::FakeResponse;
using Json = nlohmann::json;

TEST(PlayRequestUrl, ResolvesThePathAndAppendsPairs) {
    const std::string base = "https://h.test/v3/";
    const struct {
        std::string path;
        QueryPairs query;
        std::string want;
    } cases[] = {
        {"applications/a.b/edits", {}, "https://h.test/v3/applications/a.b/edits"},
        {"x?keep=1", {{"a", "b c"}}, "https://h.test/v3/x?keep=1&a=b+c"},
        {"applications/a.b/edits/e1:commit",
         {{"changesNotSentForReview", "true"}},
         "https://h.test/v3/applications/a.b/edits/e1:commit?changesNotSentForReview=true"},
    };
    for (const auto& c : cases) EXPECT_EQ(play_request_url(base, c.path, c.query).value(), c.want);
}

TEST(SendPlayRequest, PathsLeavingTheApiOriginAreRefusedBeforeAnyToken) {
    PlayFake fake;
    for (const char* path : {"//evil.test/x", "https://evil.test/y"}) {
        auto got = send_play_request(*fake.client, HttpMethod::Get, path, {}, nullptr);
        ASSERT_FALSE(got);
        EXPECT_EQ(got.error(), PlayError::of(K::RefusedHost, "evil.test"));
    }
    EXPECT_EQ(fake.server.request_count(), 0u);
}

TEST(SendPlayRequest, SendsTheBearerTokenAndReadsJson) {
    PlayFake fake;
    fake.server.enqueue("POST", api("applications/a.b/edits"), fake_json(R"({"id":"e1"})"));
    fake.server.enqueue("DELETE", api("applications/a.b/edits/e1"), fake_text(200, " \n"));
    const Json body = {{"k", "v"}};
    auto created =
        send_play_request(*fake.client, HttpMethod::Post, "applications/a.b/edits", {}, &body);
    ASSERT_TRUE(created) << display_play_error(created.error());
    EXPECT_EQ((*created)["id"], "e1");
    auto deleted = send_play_request(*fake.client, HttpMethod::Delete, "applications/a.b/edits/e1",
                                     {}, nullptr);
    ASSERT_TRUE(deleted);
    EXPECT_TRUE(deleted->is_null());

    auto calls = fake.server.requests_to(api("applications/a.b/edits"));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].header("authorization"), "Bearer tok-1");
    EXPECT_EQ(calls[0].header("content-type"), "application/json");
    EXPECT_EQ(calls[0].body, R"({"k":"v"})");
    auto del = fake.server.requests_to(api("applications/a.b/edits/e1")).at(0);
    EXPECT_FALSE(del.header("content-length"));
    EXPECT_EQ(fake.server.requests_to("/token").size(), 1u);
}

TEST(SendPlayRequest, PostWithoutBodySendsContentLengthZero) {
    PlayFake fake;
    fake.server.enqueue("POST", api("edits/x:validate"), fake_json("{}"));
    ASSERT_TRUE(send_play_request(*fake.client, HttpMethod::Post, "edits/x:validate", {}, nullptr));
    EXPECT_EQ(fake.server.requests_to(api("edits/x:validate")).at(0).header("content-length"), "0");
}

TEST(SendPlayRequest, RetriesOnceWithAFreshTokenAfter401) {
    PlayFake fake;
    testkit::LogCapture logs;
    fake.server.enqueue("POST", "/token", fake_json(R"({"access_token":"old"})"));
    fake.server.enqueue("POST", "/token", fake_json(R"({"access_token":"new"})"));
    fake.server.enqueue("GET", api("r"), fake_json("{}", 401));
    fake.server.enqueue("GET", api("r"), fake_json(R"({"ok":true})"));
    auto got = send_play_request(*fake.client, HttpMethod::Get, "r", {}, nullptr);
    ASSERT_TRUE(got);
    EXPECT_EQ((*got)["ok"], true);
    auto calls = fake.server.requests_to(api("r"));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].header("authorization"), "Bearer new");
    EXPECT_EQ(
        logs.with_message("API returned 401; refreshing credentials and retrying once").size(), 1u);

    fake.server.enqueue("GET", api("s"), fake_json("{}", 401));
    fake.server.enqueue("GET", api("s"), fake_json("{}", 401));
    EXPECT_EQ(send_play_request(*fake.client, HttpMethod::Get, "s", {}, nullptr).error(),
              PlayError::of(K::TokenRejected));
    EXPECT_EQ(fake.server.requests_to(api("s")).size(), 2u);
}

TEST(SendPlayRequest, FailedAnswersBecomePlayErrors) {
    PlayFake fake;
    fake.server.enqueue("GET", api("a"), FakeResponse{429, {{"Retry-After", "2.5"}}, "{}"});
    fake.server.enqueue("GET", api("b"),
                        FakeResponse{429, {{"Retry-After", "Wed, 21 Oct 2015 07:28:00 GMT"}}, ""});
    fake.server.enqueue("GET", api("c"), fake_text(200, "not json"));
    fake.server.enqueue("GET", api("d"),
                        FakeResponse{302, {{"Location", "https://evil.test/"}}, ""});
    EXPECT_EQ(send_play_request(*fake.client, HttpMethod::Get, "a", {}, nullptr).error(),
              PlayError::rate_limited(3));
    EXPECT_EQ(send_play_request(*fake.client, HttpMethod::Get, "b", {}, nullptr).error(),
              PlayError::rate_limited(std::nullopt));
    auto bad = send_play_request(*fake.client, HttpMethod::Get, "c", {}, nullptr);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().kind, K::Unexpected);
    EXPECT_NE(bad.error().message.find(" at line 1 column "), std::string::npos);
    // Redirects are not followed: the credentials stay on the API origin.
    EXPECT_EQ(send_play_request(*fake.client, HttpMethod::Get, "d", {}, nullptr).error(),
              PlayError::api(302, "HTTP 302"));
}

TEST(BuildPlayClient, UsesBothOverridesOrNone) {
    const std::string key = testing::key_text();
    auto loopback =
        build_play_client({"http://127.0.0.1:9/play/v3", "http://127.0.0.1:9/token", {}}, key);
    ASSERT_TRUE(loopback) << display_play_error(loopback.error());
    EXPECT_EQ(loopback->api_base, "http://127.0.0.1:9/play/v3/");
    EXPECT_EQ(loopback->upload_base, "http://127.0.0.1:9/upload/play/v3/");
    EXPECT_EQ(loopback->token_source.token_url, "http://127.0.0.1:9/token");

    auto one = build_play_client({"http://127.0.0.1:9/play/v3/", std::nullopt, {}}, key);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->api_base, play_publisher_config().api_base);
    EXPECT_EQ(one->token_source.token_url, "https://oauth2.googleapis.com/token");
}

TEST(BuildPlayClient, RefusesHostsThatMayNotReceiveCredentials) {
    const std::string key = testing::key_text();
    const struct {
        PlayEndpointOverrides overrides;
        PlayError want;
    } cases[] = {
        {{"https://evil.test/v3/", "https://oauth2.googleapis.com/token", {}},
         PlayError::of(K::RefusedHost, "evil.test")},
        {{"http://androidpublisher.googleapis.com/v3/", "https://oauth2.googleapis.com/token", {}},
         PlayError::of(K::RefusedHost, "androidpublisher.googleapis.com")},
        // A local token endpoint only serves a client that is local as a whole.
        {{"https://androidpublisher.googleapis.com/v3/", "http://127.0.0.1:9/token", {}},
         PlayError::of(K::RefusedHost, "127.0.0.1")},
        {{"http://127.0.0.1:9/v3/", "https://evil.test/token", {}},
         PlayError::of(K::RefusedHost, "evil.test")},
    };
    for (const auto& c : cases) {
        auto got = build_play_client(c.overrides, key);
        ASSERT_FALSE(got) << *c.overrides.api_base;
        EXPECT_EQ(got.error(), c.want);
    }
    auto bad_url = build_play_client({"not a url", "https://oauth2.googleapis.com/token", {}}, key);
    ASSERT_FALSE(bad_url);
    EXPECT_TRUE(
        display_play_error(bad_url.error()).starts_with("invalid input: bad url 'not a url': "));
    EXPECT_EQ(build_play_client({}, "{}").error().kind, K::InvalidCredentials);
}

TEST(BuildPlayStorageClient, TakesItsOverridesOnlyWhereCredentialsMayGo) {
    const std::string key = testing::key_text();
    auto plain = build_play_storage_client({}, key);
    ASSERT_TRUE(plain) << display_play_error(plain.error());
    EXPECT_EQ(plain->base, "https://storage.googleapis.com/");
    EXPECT_EQ(plain->token_source.scope, kStorageScope);

    auto local = build_play_storage_client(
        {std::nullopt, "http://127.0.0.1:9/token", std::nullopt, "http://127.0.0.1:9/gcs/"}, key);
    ASSERT_TRUE(local) << display_play_error(local.error());
    EXPECT_EQ(local->base, "http://127.0.0.1:9/gcs/");
    EXPECT_EQ(local->token_source.token_url, "http://127.0.0.1:9/token");

    const struct {
        PlayEndpointOverrides overrides;
        PlayError want;
    } refused[] = {
        {{std::nullopt, std::nullopt, std::nullopt, "https://evil.test/"},
         PlayError::of(K::RefusedHost, "evil.test")},
        {{std::nullopt, std::nullopt, std::nullopt, "http://storage.googleapis.com/"},
         PlayError::of(K::RefusedHost, "storage.googleapis.com")},
        {{std::nullopt, "http://127.0.0.1:9/token", std::nullopt,
          "https://storage.googleapis.com/"},
         PlayError::of(K::RefusedHost, "127.0.0.1")},
    };
    for (const auto& c : refused) {
        auto got = build_play_storage_client(c.overrides, key);
        ASSERT_FALSE(got) << *c.overrides.storage_base;
        EXPECT_EQ(got.error(), c.want);
    }
}

}  // namespace
}  // namespace vorlaquin::console_google
