#include "vorlaquin/netkit/api.hpp"

#include <deque>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "vorlaquin/netkit/json_read.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::netkit {
namespace {

using namespace std::chrono_literals;

HttpResponse answer(std::uint16_t status, std::string body,
                    std::optional<Duration> retry = std::nullopt) {
    HttpResponse r;
    r.status = status;
    r.body = std::move(body);
    r.retry_after = retry;
    return r;
}

TEST(ReadJsonResponse, ReadsBodiesAndStatuses) {
    EXPECT_EQ(*read_json_response(answer(204, "")), nlohmann::json(nullptr));
    EXPECT_EQ(*read_json_response(answer(200, "  \n \n")), nlohmann::json(nullptr));
    EXPECT_EQ(*read_json_response(answer(200, " {\"a\":[1,2]}\n")),
              nlohmann::json::parse(R"({"a":[1,2]})"));
    EXPECT_EQ(*read_json_response(answer(200, "\"caf\xff\"")), nlohmann::json("caf\xEF\xBF\xBD"));

    auto failed = read_json_response(answer(503, "busy \xff", 500ms));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, ApiFailure::Kind::Http);
    EXPECT_EQ(failed.error().status, 503);
    EXPECT_EQ(failed.error().body, "busy \xEF\xBF\xBD");
    EXPECT_EQ(failed.error().retry_after_secs, 1u);
    EXPECT_EQ(read_json_response(answer(429, "", 1200ms)).error().retry_after_secs, 2u);
    EXPECT_EQ(read_json_response(answer(429, "")).error().retry_after_secs, std::nullopt);

    auto broken = read_json_response(answer(200, "{\"a\": tru}"));
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().kind, ApiFailure::Kind::Decode);
    EXPECT_TRUE(broken.error().message.ends_with(" at line 1 column 10")) << broken.error().message;
    EXPECT_EQ(read_json_response(answer(200, "{} x")).error().kind, ApiFailure::Kind::Decode);
}

TEST(ReadJsonDocument, ReportsPositionAndDuplicates) {
    auto broken = read_json_document("[1,\n 2,,]");
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().line, 2u);
    EXPECT_TRUE(broken.error().text().ends_with(" at line 2 column 4")) << broken.error().text();

    EXPECT_TRUE(read_json_document(R"({"a":1,"a":2})"));
    auto dup = read_json_document(R"({"a":{"b":1,"b":2}})", {.reject_duplicate_keys = true});
    ASSERT_FALSE(dup);
    EXPECT_EQ(dup.error().text(), "duplicate field `b`");
    EXPECT_TRUE(read_json_document(R"([{"a":1},{"a":2}])", {.reject_duplicate_keys = true}));
}

TEST(ReadJsonDocument, ListsRepeatedMembersWithTheirPaths) {
    std::vector<RepeatedMember> repeated;
    auto doc = read_json_document(
        R"({"m":{"x":1,"x":2},"list":[0,{"k":[1,2]},{"id":1,"id":2,"in":{"z":0,"z":1}}]})",
        repeated);
    ASSERT_TRUE(doc);
    EXPECT_EQ((*doc)["m"]["x"], 2);  // the later value stays
    ASSERT_EQ(repeated.size(), 3u);
    EXPECT_EQ(repeated[0].path, std::vector<std::string>{"m"});
    EXPECT_EQ(repeated[0].key, "x");
    EXPECT_EQ(repeated[1].path, (std::vector<std::string>{"list", "2"}));
    EXPECT_EQ(repeated[1].key, "id");
    EXPECT_EQ(repeated[2].path, (std::vector<std::string>{"list", "2", "in"}));
}

TEST(SendWithRefresh, RefreshesOnceAfter401) {
    testkit::LogCapture logs;
    struct Case {
        std::vector<std::uint16_t> statuses;
        std::uint16_t want;
        int refreshes;
        int sends;
    } cases[] = {
        {{401, 200}, 200, 1, 2},
        {{401, 401}, 401, 1, 2},
        {{200}, 200, 0, 1},
        {{403}, 403, 0, 1},
    };
    for (const auto& c : cases) {
        std::deque<std::uint16_t> script(c.statuses.begin(), c.statuses.end());
        int refreshes = 0, sends = 0;
        auto r = send_with_refresh<NetError>(
            [&]() -> Result<HttpResponse, NetError> {
                ++sends;
                auto status = script.front();
                script.pop_front();
                return answer(status, "");
            },
            [&] { ++refreshes; });
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.want);
        EXPECT_EQ(refreshes, c.refreshes);
        EXPECT_EQ(sends, c.sends);
    }
    EXPECT_EQ(
        logs.with_message("API returned 401; refreshing credentials and retrying once").size(), 2u);

    int refreshes = 0;
    auto failed = send_with_refresh<NetError>(
        []() -> Result<HttpResponse, NetError> { return unexpected(NetError::transport("x")); },
        [&] { ++refreshes; });
    EXPECT_FALSE(failed);
    EXPECT_EQ(refreshes, 0);
}

TEST(SameOrigin, ComparesSchemeHostAndPort) {
    struct Case {
        const char* a;
        const char* b;
        bool want;
    } cases[] = {
        {"https://api.test:443/x", "https://API.test/y?z", true},
        {"https://api.test/", "http://api.test/", false},
        {"https://api.test:8443/", "https://api.test/", false},
        {"https://a.test/", "https://b.test/", false},
        {"http://[::1]:80/", "http://[::1]/", true},
        {"file:///etc/passwd", "file:///etc/passwd", false},
        {"not a url", "not a url", false},
    };
    for (const auto& c : cases) EXPECT_EQ(same_origin(c.a, c.b), c.want) << c.a << " " << c.b;
}

TEST(CredentialHost, AcceptsExpectedHttpsHost) {
    struct Case {
        const char* url;
        const char* expected;
        bool want;
    } cases[] = {
        {"https://API.APPSTORECONNECT.test/v1/apps", "api.appstoreconnect.test", true},
        {"http://api.appstoreconnect.test/v1/apps", "api.appstoreconnect.test", false},
        {"https://evil.test/v1/apps", "api.appstoreconnect.test", false},
        {"https://api.appstoreconnect.test.evil.test/", "api.appstoreconnect.test", false},
        {"mailto:someone@example.com", "example.com", false},
        {"", "api.appstoreconnect.test", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_credential_host(c.url, c.expected), c.want) << c.url;
}

// A client configured against a real host never sends tokens to a local port, whatever a
// server's link says; a client configured against a local server (tests, local set-ups) does.
TEST(CredentialHost, AcceptsLoopbackOnlyForLoopbackConfiguredClients) {
    struct Case {
        const char* url;
        const char* expected;
        bool want;
    } cases[] = {
        {"http://127.0.0.2:8080/x", "api.appstoreconnect.test", false},
        {"http://localhost:9/x", "api.appstoreconnect.test", false},
        {"http://[::1]:9/x", "api.appstoreconnect.test", false},
        {"http://127.0.0.2:8080/x", "127.0.0.1", true},
        {"http://[::1]:9/x", "127.0.0.1", true},
        {"http://localhost:9/x", "[::1]", true},
        {"ws://127.0.0.1:1/", "localhost", true},
        {"http://[::ffff:127.0.0.1]/", "127.0.0.1", false},
        {"http://128.0.0.1/", "127.0.0.1", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_credential_host(c.url, c.expected), c.want) << c.url << " for " << c.expected;
    }
}

TEST(UrlHost, GivesHostOrEmpty) {
    EXPECT_EQ(url_host("https://api.test:8443/p?q"), "api.test");
    EXPECT_EQ(url_host("http://[::1]:9/"), "[::1]");
    EXPECT_EQ(url_host("no host here"), "");
}

}  // namespace
}  // namespace vorlaquin::netkit
