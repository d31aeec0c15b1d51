#include "vorlaquin/console-apple/request.hpp"

#include <nlohmann/json.hpp>

#include "asc_fixture.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::console_apple {
namespace {

using netkit::HttpMethod;
using testing::FakeAsc;
using testkit::FakeResponse;

struct SendAscRequest : FakeAsc {
    Result<nlohmann::json, AscError> get(std::string_view path) {
        return send_asc_request(*client, HttpMethod::Get, *join_api_path(*client, path));
    }
};

TEST_F(SendAscRequest, SendsTheBearerTokenAndCompactJsonBodyToTheApiOrigin) {
    answer("PATCH", "/v1/apps/1", R"( {"data": {"id": "1"}} )");
    const nlohmann::json body = {{"data", {{"type", "apps"}, {"id", "1"}}}};
    auto answered =
        send_asc_request(*client, HttpMethod::Patch, *join_api_path(*client, "v1/apps/1"), &body);
    ASSERT_TRUE(answered) << display_asc_error(answered.error());
    EXPECT_EQ((*answered)["data"]["id"], "1");
    const auto seen = server.requests().at(0);
    EXPECT_EQ(seen.header("authorization"), "Bearer " + *asc_token(*client));
    EXPECT_EQ(seen.header("content-type"), "application/json");
    EXPECT_EQ(seen.body, R"({"data":{"id":"1","type":"apps"}})");
    EXPECT_FALSE(seen.header("user-agent"));
}

TEST_F(SendAscRequest, RenewsTheTokenOnceAfter401) {
    testkit::LogCapture logs;
    answer("GET", "/v1/apps", "{}", 401);
    answer("GET", "/v1/apps", R"({"data":[]})");
    auto answered = get("v1/apps");
    ASSERT_TRUE(answered) << display_asc_error(answered.error());
    EXPECT_EQ(*answered, nlohmann::json::parse(R"({"data":[]})"));
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0].header("authorization"), seen[1].header("authorization"));
    const auto retries =
        logs.with_message("API returned 401; refreshing credentials and retrying once");
    ASSERT_EQ(retries.size(), 1u);
    EXPECT_EQ(retries[0].target, "netkit::api");

    answer("GET", "/v1/apps", R"({"errors":[{"detail":"revoked"}]})", 401);
    answer("GET", "/v1/apps", R"({"errors":[{"detail":"revoked"}]})", 401);
    answer("GET", "/v1/apps", "{}");
    auto rejected = get("v1/apps");
    ASSERT_FALSE(rejected);
    EXPECT_EQ(rejected.error().kind, AscError::Kind::KeyRejected);
    EXPECT_EQ(server.request_count(), 4u);
}

TEST_F(SendAscRequest, TurnsFailedAnswersIntoErrors) {
    struct Case {
        FakeResponse response;
        std::string want;
    } cases[] = {
        {testkit::fake_json(R"({"errors":[{"detail":"A"},{"title":"B","detail":7},{"title":"B"},
                              "x"]})",
                            403),
         "App Store Connect denied access (403): A; B. The API key lacks permission. Use a key "
         "with the App Manager (or Admin) role."},
        {testkit::fake_json(R"({"errors":[{"status":"404","title":"gone"}]})", 404),
         "App Store Connect resource not found: gone"},
        {testkit::fake_text(500, "<html>oops</html>", "text/html"),
         "App Store Connect API error 500: HTTP 500"},
        {FakeResponse{429, {{"Retry-After", "2.5"}}, ""},
         "App Store Connect rate limit hit; retry after 3s"},
        {FakeResponse{429, {}, ""}, "App Store Connect rate limit hit; retry later"},
        {testkit::fake_json(
             R"({"errors":[{"code":"ENTITY_ERROR.ATTRIBUTE.INVALID.DUPLICATE","detail":"in use",
                 "source":{"pointer":"/data/attributes/name"}}]})",
             409),
         "App Store Connect: another app already uses this name (in use)"},
        {testkit::fake_json(
             R"({"errors":[{"code":"ENTITY_ERROR.ATTRIBUTE.INVALID.DUPLICATE","detail":"in use",
                 "source":{"pointer":"/data/attributes/subtitle"}}]})",
             409),
         "App Store Connect API error 409: in use"},
        {testkit::fake_json(R"({"errors":[{"detail":"The NAME Is Already Being Used."}]})", 409),
         "App Store Connect: another app already uses this name (The NAME Is Already Being "
         "Used.)"},
        {FakeResponse{302, {{"Location", "https://elsewhere.test/"}}, ""},
         "App Store Connect API error 302: HTTP 302"},
        {testkit::fake_json("{not json"), ""},
    };
    for (auto& c : cases) {
        server.enqueue("GET", "/v1/x", c.response);
        auto answered = get("v1/x");
        ASSERT_FALSE(answered) << c.want;
        if (c.want.empty()) {
            EXPECT_EQ(answered.error().kind, AscError::Kind::UnexpectedResponse);
            EXPECT_NE(answered.error().text.find(" at line 1 column "), std::string::npos);
        } else {
            EXPECT_EQ(display_asc_error(answered.error()), c.want);
        }
    }
    // The 403's parts stay apart for callers that replace the hint.
    server.enqueue("GET", "/v1/x", testkit::fake_json(R"({"errors":[{"detail":"A"}]})", 403));
    EXPECT_EQ(get("v1/x").error(), AscError::denied("A"));
}

TEST_F(SendAscRequest, GivesNullForEmptyBodies) {
    server.enqueue("DELETE", "/v1/x", FakeResponse{204, {}, ""});
    answer("GET", "/v1/x", "  \n");
    auto deleted = send_asc_request(*client, HttpMethod::Delete, *join_api_path(*client, "v1/x"));
    ASSERT_TRUE(deleted);
    EXPECT_TRUE(deleted->is_null());
    EXPECT_TRUE(get("v1/x")->is_null());
}

TEST_F(SendAscRequest, RefusesUrlsOffTheBaseOriginWithoutSending) {
    testkit::FakeHttpServer other;
    const std::string port = std::to_string(server.port());
    for (std::string url :
         {other.base_url() + "/v1/apps", "https://127.0.0.1:" + port + "/v1",
          "http://localhost:" + port + "/v1", std::string("https://evil.test/v1")}) {
        auto answered = send_asc_request(*client, HttpMethod::Get, url);
        ASSERT_FALSE(answered) << url;
        EXPECT_EQ(answered.error().kind, AscError::Kind::RefusedHost) << url;
    }
    EXPECT_EQ(
        display_asc_error(send_asc_request(*client, HttpMethod::Get, "https://evil.test/").error()),
        "refusing to send credentials to host 'evil.test'");
    EXPECT_EQ(server.request_count() + other.request_count(), 0u);
}

TEST_F(SendAscRequest, ReportsTransportFailuresAsNetworkErrors) {
    auto unreachable =
        build_asc_client(testing::kIssuer, testing::kKeyId, testing::key_file("p256_pkcs8.pem"),
                         "http://127.0.0.1:1", testing::test_options(clock));
    ASSERT_TRUE(unreachable);
    auto answered =
        send_asc_request(**unreachable, HttpMethod::Get, *join_api_path(**unreachable, "v1"));
    ASSERT_FALSE(answered);
    EXPECT_EQ(answered.error().kind, AscError::Kind::Network);
    EXPECT_TRUE(display_asc_error(answered.error()).starts_with("network error: "));
}

TEST_F(SendAscRequest, JoinsPathsWithOrWithoutLeadingSlashes) {
    const std::string want = server.base_url() + "/v1/apps?limit=200";
    EXPECT_EQ(*join_api_path(*client, "v1/apps?limit=200"), want);
    EXPECT_EQ(*join_api_path(*client, "///v1/apps?limit=200"), want);
}

TEST(CheckResourceId, AcceptsLettersDigitsAndHyphensOnly) {
    for (const char* id : {"1234567890", "abc-DEF-9", "-", "a"}) {
        EXPECT_TRUE(check_resource_id(id)) << id;
    }
    for (const char* id : {"", "a/b", "a b", "é", "a?b", "../x"}) {
        auto checked = check_resource_id(id);
        ASSERT_FALSE(checked) << id;
        EXPECT_EQ(display_asc_error(checked.error()),
                  "invalid input: invalid resource id '" + std::string(id) + "'");
    }
}

}  // namespace
}  // namespace vorlaquin::console_apple
