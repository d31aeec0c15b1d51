// The kit against servers that misbehave: late, slow, short, badly encoded or silent answers,
// redirect chains, refused schemes, oversized bodies and callers that stop waiting.
#include <chrono>
#include <future>
#include <stop_token>
#include <thread>

#include <gtest/gtest.h>

#include "test_client.hpp"
#include "vorlaquin/netkit/client.hpp"
#include "vorlaquin/netkit/pacer.hpp"
#include "vorlaquin/testkit/fake_http_server.hpp"

namespace vorlaquin::netkit {
namespace {

using namespace std::chrono_literals;
using testing::TestClient;
using testkit::FakeFault;
using testkit::FakeHttpServer;
using testkit::FakeResponse;

HttpClientConfig hostile_config(Duration timeout) {
    auto config = TestClient::quiet_config();
    config.request_timeout = timeout;
    config.max_redirects = 3;
    return config;
}

struct HostileCase {
    const char* name;
    FakeResponse answer;
    // nullopt: the send succeeds with `body`.
    std::optional<NetError::Kind> kind;
    NetError::Cause cause = NetError::Cause::Other;
    std::string body;
};

TEST(HostileServer, EachMisbehaviourEndsAsItsKindOfFailure) {
    const std::string text(4000, 'z');
    auto with = [&](FakeFault fault) { return FakeResponse{200, {}, text, fault}; };
    const HostileCase cases[] = {
        {"late past the time-out", with({.delay = 3s}), NetError::Kind::Timeout},
        {"late within the time-out", with({.delay = 100ms}), std::nullopt, {}, text},
        {"trickled past the time-out", with({.trickle = 50ms, .trickle_bytes = 100}),
         NetError::Kind::Timeout},
        {"trickled within the time-out",
         with({.trickle = 5ms, .trickle_bytes = 1000}),
         std::nullopt,
         {},
         text},
        {"cut short", with({.cut = FakeFault::Cut::Plain}), NetError::Kind::Transport},
        {"cut short while chunked", with({.cut = FakeFault::Cut::Chunked}),
         NetError::Kind::Transport},
        {"gzip", with({.gzip = true}), std::nullopt, {}, text},
        {"bad gzip", with({.bad_gzip = true}), NetError::Kind::Transport, NetError::Cause::Decode},
        {"closed without an answer", with({.close_without_answer = true}),
         NetError::Kind::Transport},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHttpServer server;
        server.enqueue("GET", "/x", c.answer);
        TestClient t(hostile_config(Duration{1'000}));
        auto r = send_raw(t.client, RequestSpec(server.base_url() + "/x"));
        if (!c.kind) {
            ASSERT_TRUE(r) << display_net_error(r.error());
            EXPECT_EQ(r->body, c.body);
            continue;
        }
        ASSERT_FALSE(r) << "status " << r->status;
        EXPECT_EQ(r.error().kind, *c.kind) << display_net_error(r.error());
        EXPECT_EQ(r.error().cause, c.cause) << display_net_error(r.error());
    }
}

TEST(HostileServer, RedirectsStopAtTheLimitAndNeverLeaveHttp) {
    struct Case {
        const char* name;
        int hops;              // redirects before the answer
        std::string location;  // where the last redirect points
        std::optional<NetError::Kind> kind;
    } cases[] = {
        {"three hops, the limit", 3, "/end", std::nullopt},
        {"four hops, one past it", 4, "/end", NetError::Kind::Transport},
        {"to a file", 1, "file:///etc/passwd", NetError::Kind::InvalidRequest},
        {"to ftp", 1, "ftp://127.0.0.1/x", NetError::Kind::InvalidRequest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHttpServer server;
        for (int i = 0; i < c.hops; ++i) {
            const bool last = i + 1 == c.hops;
            server.enqueue(
                "GET", "/r" + std::to_string(i),
                FakeResponse{
                    302, {{"Location", last ? c.location : "/r" + std::to_string(i + 1)}}, ""});
        }
        server.enqueue("GET", "/end", testkit::fake_text(200, "arrived"));
        TestClient t(hostile_config(Duration{5'000}));
        auto r = send_raw(t.client, RequestSpec(server.base_url() + "/r0"));
        if (!c.kind) {
            ASSERT_TRUE(r) << display_net_error(r.error());
            EXPECT_EQ(r->body, "arrived");
            continue;
        }
        ASSERT_FALSE(r) << "status " << r->status;
        EXPECT_EQ(r.error().kind, *c.kind) << display_net_error(r.error());
    }
}

TEST(HostileServer, RefusesSchemesOtherThanHttp) {
    TestClient t;
    for (const char* url :
         {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "dict://127.0.0.1/"}) {
        auto r = send_raw(t.client, RequestSpec(url));
        ASSERT_FALSE(r) << url;
        EXPECT_EQ(r.error().kind, NetError::Kind::InvalidRequest) << url;
    }
}

// Without a limit of its own a request keeps at most 32 MiB of body; past that it fails instead of
// buffering on, and a later request on the same client still works.
TEST(HostileServer, ABodyPastThirtyTwoMebibytesIsTooLarge) {
    FakeHttpServer server;
    server.enqueue("GET", "/huge", testkit::fake_text(200, std::string(33u << 20, 'h')));
    server.enqueue("GET", "/huge",
                   FakeResponse{200, {}, std::string(33u << 20, 'g'), FakeFault{.gzip = true}});
    server.enqueue("GET", "/huge", testkit::fake_text(200, std::string(kDefaultMaxBodyBytes, 'k')));
    TestClient t(hostile_config(Duration{30'000}));
    const RequestSpec spec(server.base_url() + "/huge");
    for (int i = 0; i < 2; ++i) {
        auto r = send_raw(t.client, spec);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().kind, NetError::Kind::Transport);
        EXPECT_EQ(display_net_error(r.error()),
                  "transport error: response body too large (more than 33554432 bytes)");
    }
    auto fits = send_raw(t.client, spec);
    ASSERT_TRUE(fits) << display_net_error(fits.error());
    EXPECT_EQ(fits->body.size(), kDefaultMaxBodyBytes);
}

// A stop ends a request the server never answers, well before any time-out, for each send.
TEST(HostileServer, AStopEndsAnUnansweredRequestAtOnce) {
    using Send = std::function<Result<HttpResponse, NetError>(const HttpClient&, const RequestSpec&,
                                                              std::stop_token)>;
    auto pacer = std::make_shared<Pacer>(PacerConfig{}, std::make_shared<ManualClock>());
    const std::pair<const char*, Send> sends[] = {
        {"send_once", [](auto& c, auto& s, auto stop) { return send_once(c, s, stop); }},
        {"send_raw", [](auto& c, auto& s, auto stop) { return send_raw(c, s, stop); }},
        {"send_with_retries",
         [](auto& c, auto& s, auto stop) { return send_with_retries(c, "hostile", s, stop); }},
        {"send_paced",
         [&](auto& c, auto& s, auto stop) { return send_paced(c, *pacer, s, nullptr, stop); }},
    };
    for (const auto& [name, send] : sends) {
        SCOPED_TRACE(name);
        FakeHttpServer server;
        server.hold("GET", "/silent");
        TestClient t(hostile_config(Duration{60'000}));
        std::stop_source stop;
        auto pending = std::async(std::launch::async, [&] {
            return send(t.client, RequestSpec(server.base_url() + "/silent"), stop.get_token());
        });
        ASSERT_TRUE(server.wait_for_requests(1, 5s));
        const auto asked = std::chrono::steady_clock::now();
        stop.request_stop();
        ASSERT_EQ(pending.wait_for(1s), std::future_status::ready);
        EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s);
        auto r = pending.get();
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), NetError::transport(std::string(kCancelledMessage)));
        EXPECT_EQ(server.request_count(), 1u);  // a cancelled request is never retried
        EXPECT_EQ(pacer->counts().in_flight, 0u);
    }
}

}  // namespace
}  // namespace vorlaquin::netkit
