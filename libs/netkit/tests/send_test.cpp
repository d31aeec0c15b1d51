#include <gtest/gtest.h>

#include "test_client.hpp"
#include "vorlaquin/netkit/client.hpp"
#include "vorlaquin/netkit/limiter.hpp"
#include "vorlaquin/testkit/fake_http_server.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::netkit {
namespace {

using namespace std::chrono_literals;
using testing::TestClient;
using testkit::fake_text;
using testkit::FakeHttpServer;
using testkit::FakeResponse;

TEST(RequestUrl, AppendsFormEncodedPairs) {
    struct Case {
        std::string url;
        std::vector<std::pair<std::string, std::string>> query;
        std::string want;
    } cases[] = {
        {"https://h.test/p?a=1", {{"b", "x y"}}, "https://h.test/p?a=1&b=x+y"},
        {"https://h.test/p",
         {{"term", "fish & chips/ü*-._~"}},
         "https://h.test/p?term=fish+%26+chips%2F%C3%BC*-._%7E"},
        {"https://h.test/p?keep=as%20is", {}, "https://h.test/p?keep=as%20is"},
        {"https://h.test/p", {}, "https://h.test/p"},
        {"https://h.test/p", {{"", ""}}, "https://h.test/p?="},
    };
    for (const auto& c : cases) {
        RequestSpec spec(c.url);
        for (const auto& [k, v] : c.query) spec = with_query_param(spec, k, v);
        auto url = request_url(spec);
        ASSERT_TRUE(url) << c.url;
        EXPECT_EQ(*url, c.want);
    }
}

TEST(SendOnce, SendsHeadersInOrderAndTwiceWhenGivenTwice) {
    FakeHttpServer server;
    TestClient t;
    RequestSpec spec(server.base_url() + "/h");
    spec.headers = {{"X-Dup", "1"}, {"X-Other", "o"}, {"X-Dup", "2"}};
    auto r = send_once(t.client, spec);
    ASSERT_TRUE(r);
    EXPECT_EQ(server.requests().at(0).header_values("x-dup"), (std::vector<std::string>{"1", "2"}));
}

TEST(SendOnce, PostsBodyUnchangedWithoutAddedContentType) {
    FakeHttpServer server;
    server.set_default("POST", "/rpc", fake_text(200, "done"));
    TestClient t;
    RequestSpec spec(server.base_url() + "/rpc");
    spec.method = HttpMethod::Post;
    spec.body = "f.req=%5B%5D&at=x";
    auto r = send_once(t.client, spec);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, "done");
    auto seen = server.requests().at(0);
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.body, "f.req=%5B%5D&at=x");
    EXPECT_FALSE(seen.header("content-type"));
}

TEST(SendOnce, DropsBodyOfRefusalsButSendRawKeepsIt) {
    FakeHttpServer server;
    for (unsigned status : {403u, 429u, 503u, 500u}) {
        server.enqueue("GET", "/s", fake_text(status, "body " + std::to_string(status)));
        server.enqueue("GET", "/s", fake_text(status, "body " + std::to_string(status)));
    }
    TestClient t;
    RequestSpec spec(server.base_url() + "/s");
    for (unsigned status : {403u, 429u, 503u, 500u}) {
        auto once = send_once(t.client, spec);
        auto raw = send_raw(t.client, spec);
        ASSERT_TRUE(once && raw);
        EXPECT_EQ(once->status, status);
        EXPECT_EQ(once->body.empty(), status != 500) << status;
        EXPECT_EQ(raw->body, "body " + std::to_string(status));
    }
}

// A body limit ends the transfer instead of holding more than it allows; the status stays known.
TEST(SendOnce, ABodyPastItsLimitIsDroppedAndMarkedTooLarge) {
    FakeHttpServer server;
    const std::string body(4096, 'x');
    for (int i = 0; i < 3; ++i) server.enqueue("GET", "/big", fake_text(200, body));
    TestClient t;
    RequestSpec spec(server.base_url() + "/big");
    struct Case {
        std::optional<std::size_t> limit;
        bool too_large;
    } cases[] = {{std::nullopt, false}, {4096, false}, {4095, true}};
    for (const auto& c : cases) {
        spec.max_body_bytes = c.limit;
        auto r = send_raw(t.client, spec);
        ASSERT_TRUE(r) << display_net_error(r.error());
        EXPECT_EQ(r->status, 200);
        EXPECT_EQ(r->body_too_large, c.too_large);
        EXPECT_EQ(r->body, c.too_large ? "" : body);
    }
}

TEST(SendOnce, FollowsRedirectsAndReportsFinalUrl) {
    FakeHttpServer server;
    server.enqueue("GET", "/old", FakeResponse{302, {{"Location", "/new?x=1"}}, ""});
    server.enqueue("GET", "/new", FakeResponse{200, {{"Retry-After", "1.5"}}, "moved"});
    TestClient t;
    auto r = send_once(t.client, RequestSpec(server.base_url() + "/old"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->url, server.base_url() + "/new?x=1");
    EXPECT_EQ(r->body, "moved");
    EXPECT_EQ(r->retry_after, Duration{1'500});
}

// The developer-console clients build their own handles: redirects answered as they are, and no
// User-Agent of the program's own.
TEST(SendOnce, RedirectsStayUnfollowedAndAgentUnsentWhenConfiguredSo) {
    FakeHttpServer server;
    server.enqueue("GET", "/old", FakeResponse{302, {{"Location", "/new"}}, ""});
    auto config = TestClient::quiet_config();
    config.max_redirects = 0;
    config.user_agent.clear();
    TestClient t(config);
    auto r = send_raw(t.client, RequestSpec(server.base_url() + "/old"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 302);
    EXPECT_EQ(server.request_count(), 1u);
    EXPECT_FALSE(server.requests().at(0).header("user-agent"));
}

TEST(SendOnce, SendsEachMethodWithItsBodyRule) {
    struct Case {
        HttpMethod method;
        std::optional<std::string> body;
        std::string want_method;
        std::optional<std::string> want_length;
    } cases[] = {
        {HttpMethod::Get, std::nullopt, "GET", std::nullopt},
        {HttpMethod::Post, std::nullopt, "POST", "0"},
        {HttpMethod::Put, R"({"a":1})", "PUT", "7"},
        {HttpMethod::Patch, R"({"b":2})", "PATCH", "7"},
        {HttpMethod::Delete, std::nullopt, "DELETE", std::nullopt},
        {HttpMethod::Delete, "x", "DELETE", "1"},
    };
    FakeHttpServer server;
    TestClient t;
    for (const auto& c : cases) {
        server.enqueue(c.want_method, "/m", fake_text(200, "ok"));
        RequestSpec spec(server.base_url() + "/m");
        spec.method = c.method;
        spec.body = c.body;
        ASSERT_TRUE(send_raw(t.client, spec)) << c.want_method;
        auto seen = server.requests().back();
        EXPECT_EQ(seen.method, c.want_method);
        EXPECT_EQ(seen.body, c.body.value_or(""));
        EXPECT_EQ(seen.header("content-length"), c.want_length) << c.want_method;
    }
}

TEST(SendOnce, MapsFailuresToKinds) {
    TestClient t;
    auto bad_url = send_once(t.client, RequestSpec("not a url"));
    ASSERT_FALSE(bad_url);
    EXPECT_EQ(bad_url.error().kind, NetError::Kind::InvalidRequest);

    RequestSpec bad_header("http://127.0.0.1:1/");
    bad_header.headers = {{"X-Bad", "a\r\nInjected: yes"}};
    auto header = send_once(t.client, bad_header);
    ASSERT_FALSE(header);
    EXPECT_EQ(header.error().kind, NetError::Kind::InvalidRequest);

    // Nothing listens on port 1 of the loopback address.
    auto refused = send_once(t.client, RequestSpec("http://127.0.0.1:1/"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, NetError::Kind::Transport);
    EXPECT_TRUE(display_net_error(refused.error()).starts_with("transport error: "));
}

class RetryingSend : public ::testing::Test {
  protected:
    FakeHttpServer server;
    TestClient t;
    testkit::LogCapture logs;
    RequestSpec spec{server.base_url() + "/lookup"};
};

TEST_F(RetryingSend, RetriesServerErrorsAfterOneFourAndNineSeconds) {
    for (int i = 0; i < 3; ++i) server.enqueue("GET", "/lookup", fake_text(503, ""));
    server.enqueue("GET", "/lookup", fake_text(200, "finally"));
    auto r = send_with_retries(t.client, "apple-itunes", spec);
    ASSERT_TRUE(r) << display_net_error(r.error());
    EXPECT_EQ(r->body, "finally");
    EXPECT_EQ(server.request_count(), 4u);
    // The retry delays, plus the limiter's 200 ms left of its 1.2 s slot after the first delay.
    EXPECT_EQ(t.clock->sleeps(), (std::vector<std::chrono::milliseconds>{1s, 200ms, 4s, 9s}));
    auto retries = logs.with_message("retrying request");
    ASSERT_EQ(retries.size(), 3u);
    EXPECT_EQ(*retries[2].field("retry"), "3");
    EXPECT_EQ(*retries[0].field("channel"), "apple-itunes");
    EXPECT_EQ(*retries[0].field("error"), "HTTP 503 from " + spec.url);
}

TEST_F(RetryingSend, GivesUpAfterFourServerErrorsWithoutTellingTheLimiter) {
    server.set_default("GET", "/lookup", fake_text(503, ""));
    auto r = send_with_retries(t.client, "k", spec);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), NetError::http_status(503, spec.url));
    EXPECT_EQ(server.request_count(), 4u);
    EXPECT_EQ(t.client.limiter().multiplier(), 1.0);
    EXPECT_EQ(t.client.limiter().counts("k").granted, 4u);
    EXPECT_EQ(t.client.limiter().counts("k").refusals, 0u);
}

TEST_F(RetryingSend, ReturnsClientErrorsAtOnce) {
    server.set_default("GET", "/lookup", fake_text(404, "nope"));
    auto r = send_with_retries(t.client, "k", spec);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), NetError::http_status(404, spec.url));
    EXPECT_EQ(display_net_error(r.error()), "HTTP 404 from " + spec.url);
    EXPECT_EQ(server.request_count(), 1u);
    EXPECT_TRUE(t.clock->sleeps().empty());
}

TEST_F(RetryingSend, ThrottleIsBlockedWithServerPauseAndNeverRetried) {
    server.enqueue("GET", "/lookup", FakeResponse{429, {{"Retry-After", "7200"}}, "slow down"});
    auto r = send_with_retries(t.client, "apple-itunes", spec);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), NetError::blocked(429, 7200s));
    EXPECT_EQ(display_net_error(r.error()), "blocked by remote (HTTP 429); pause for 7200s");
    EXPECT_EQ(server.request_count(), 1u);
    EXPECT_TRUE(t.clock->sleeps().empty());
    EXPECT_EQ(t.client.limiter().counts("apple-itunes").refusals, 1u);
    EXPECT_EQ(t.client.limiter().multiplier(), 2.0);
    EXPECT_EQ(logs.with_message("remote is throttling").size(), 1u);
}

TEST_F(RetryingSend, TransportFailuresAreRetried) {
    RequestSpec dead("http://127.0.0.1:1/");
    auto r = send_with_retries(t.client, "dead", dead);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, NetError::Kind::Transport);
    EXPECT_EQ(logs.with_message("retrying request").size(), 3u);
}

TEST_F(RetryingSend, RetryDelayIsCappedByMaxDelay) {
    auto config = TestClient::quiet_config();
    config.retry_base_delay = Duration{20'000};
    config.retry_max_delay = Duration{30'000};
    config.max_retries = 2;
    TestClient capped(config);
    server.set_default("GET", "/lookup", fake_text(500, ""));
    ASSERT_FALSE(send_with_retries(capped.client, "k", spec));
    EXPECT_EQ(capped.clock->sleeps(), (std::vector<std::chrono::milliseconds>{20s, 30s}));
}

// Pacing seen from the wire: every send goes through the limiter of the shared client.
TEST_F(RetryingSend, PacesSendsPerHostKeyAndGroup) {
    server.set_default("GET", "/lookup", fake_text(200, "ok"));
    Limiter& limiter = t.client.limiter();
    limiter.set_group_policy("apple", HostPolicy{0.0, 600ms, 425ms});
    for (auto key : {"apple-search", "apple-itunes", "apple-web"}) limiter.join_group(key, "apple");

    ASSERT_TRUE(send_with_retries(t.client, "apple-itunes", spec));
    ASSERT_TRUE(send_with_retries(t.client, "apple-search", spec));
    ASSERT_TRUE(send_with_retries(t.client, "apple-itunes", spec));
    // search waits out the group's 600 ms; the second itunes send waits the rest of its 1.2 s.
    EXPECT_EQ(t.clock->sleeps(), (std::vector<std::chrono::milliseconds>{600ms, 600ms}));
}

TEST_F(RetryingSend, ThreeThrottlesDoubleOnceAndCoolDownLonger) {
    server.set_default("GET", "/lookup", fake_text(429, ""));
    std::vector<NetError> errors;
    for (int i = 0; i < 3; ++i) {
        auto r = send_with_retries(t.client, "k", spec);
        ASSERT_FALSE(r);
        errors.push_back(r.error());
    }
    EXPECT_EQ(errors,
              (std::vector<NetError>{NetError::blocked(429, 5min), NetError::blocked(429, 15min),
                                     NetError::blocked(429, 30min)}));
    // Sends 1.2 s apart fall inside one 10 s escalation window.
    EXPECT_EQ(t.client.limiter().multiplier(), 2.0);
}

}  // namespace
}  // namespace vorlaquin::netkit
