#include <gtest/gtest.h>

#include <future>

#include "google/callback_listener.hpp"
#include "vorlaquin/netkit/form.hpp"
#include "vorlaquin/popularity/google_sign_in.hpp"
#include "vorlaquin/popularity/http.hpp"
#include "vorlaquin/testkit/fake_http_server.hpp"

namespace vorlaquin::popularity {
namespace {

using detail::CallbackRequest;
using testkit::fake_json;
using Kind = CallbackRequest::Kind;

constexpr std::string_view kClientFile =
    R"({"installed":{"client_id":"id.apps.googleusercontent.com","client_secret":"GOCSPX-secret",)"
    R"("token_uri":"https://evil.example/token"}})";

// A browser coming back to the listener: a real HTTP client on the redirect address.
struct Browser {
    netkit::HttpClient http = [] {
        netkit::HttpClientConfig config;
        config.proxy = netkit::ProxySetting::off();
        config.request_timeout = std::chrono::seconds(5);
        return *netkit::build_http_client(config);
    }();

    std::uint16_t get(const std::string& url) {
        auto response = netkit::send_raw(http, netkit::RequestSpec(url));
        return response ? response->status : 0;
    }
};

struct GoogleSignInTest : ::testing::Test {
    testkit::FakeHttpServer google;
    GoogleSignInSlot slot;
    GoogleSignInOptions options;
    Browser browser;

    void SetUp() override {
        options.endpoints = google_ads_endpoints(google.base_url() + "/token", google.base_url());
        options.callback_timeout = std::chrono::seconds(20);
    }

    std::string start() {
        auto address = start_google_sign_in(slot, kClientFile, options);
        EXPECT_TRUE(address) << address.error().message;
        return address.value_or("");
    }
};

TEST_F(GoogleSignInTest, SignsInThroughTheLoopbackListener) {
    // First sign-in: the favicon request is not the callback, a wrong state ends the wait.
    std::string address = start();
    EXPECT_TRUE(
        address.starts_with("https://accounts.google.com/o/oauth2/v2/auth?client_id=id.apps"));
    EXPECT_EQ(query_param(address, "code_challenge_method"), "S256");
    EXPECT_EQ(query_param(address, "scope"), "https://www.googleapis.com/auth/adwords");
    EXPECT_EQ(query_param(address, "code_challenge")->size(), 43u);
    std::string redirect = *query_param(address, "redirect_uri");
    EXPECT_TRUE(redirect.starts_with("http://127.0.0.1:"));
    EXPECT_TRUE(slot.waiting());

    auto visits = std::async(std::launch::async, [&] {
        return std::vector<std::uint16_t>{browser.get(redirect + "/favicon.ico"),
                                          browser.get(redirect + "/?state=wrong&code=x")};
    });
    auto mismatched = finish_google_sign_in(slot, options);
    EXPECT_EQ(visits.get(), (std::vector<std::uint16_t>{404, 200}));
    EXPECT_EQ(mismatched.error(),
              (SignInError{"popularity_error",
                           "Google sign-in was cancelled (the sign-in did not match)."}));
    EXPECT_FALSE(slot.waiting());
    EXPECT_EQ(google.request_count(), 0u);

    // Second sign-in: the right state and code go through the token endpoint and the customer
    // list to a finished sign-in.
    google.enqueue(
        "POST", "/token",
        fake_json(
            R"({"refresh_token":"1//refresh","scope":"openid https://www.googleapis.com/auth/adwords"})"));
    google.enqueue("POST", "/token",
                   fake_json(R"({"access_token":"ya29.access","expires_in":3599})"));
    google.enqueue(
        "GET", "/v26/customers:listAccessibleCustomers",
        fake_json(R"({"resourceNames":["customers/1234567890","customers/123456789"]})"));
    address = start();
    redirect = *query_param(address, "redirect_uri");
    const std::string state = *query_param(address, "state");
    auto callback = std::async(std::launch::async, [&] {
        return browser.get(redirect + "/?state=" + state + "&code=4%2Fcode&scope=x");
    });
    auto ids = finish_google_sign_in(slot, options);
    EXPECT_EQ(callback.get(), 200);
    ASSERT_TRUE(ids) << ids.error().message;
    EXPECT_EQ(*ids, std::vector<std::string>{"1234567890"});
    auto finished = slot.finished();
    ASSERT_TRUE(finished);
    EXPECT_EQ(finished->refresh_token, "1//refresh");
    EXPECT_EQ(finished->client_secret, "GOCSPX-secret");
    // The file's foreign token endpoint never saw the code: it went to the configured one.
    EXPECT_EQ(finished->token_endpoint, google.base_url() + "/token");

    const auto tokens = google.requests_to("/token");
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_TRUE(
        tokens[0].body.starts_with("grant_type=authorization_code&code=4%2Fcode&client_id="));
    EXPECT_NE(
        tokens[0].body.find("&redirect_uri=" + netkit::form_encode(redirect) + "&code_verifier="),
        std::string::npos);
    EXPECT_TRUE(tokens[1].body.starts_with("grant_type=refresh_token&"));
    EXPECT_EQ(
        google.requests_to("/v26/customers:listAccessibleCustomers").at(0).header("authorization"),
        "Bearer ya29.access");

    // Finishing again finds nothing to finish and discards the finished sign-in.
    EXPECT_EQ(finish_google_sign_in(slot, options).error(),
              (SignInError{"invalid_input", "Start the Google sign-in first."}));
    EXPECT_FALSE(slot.finished());
}

TEST_F(GoogleSignInTest, MissingAdsScopeAndEmptyCustomerListsFail) {
    google.enqueue(
        "POST", "/token",
        fake_json(
            R"({"refresh_token":"1//r","scope":"https://www.googleapis.com/auth/adwordsX"})"));
    std::string address = start();
    auto callback = std::async(std::launch::async, [&] {
        return browser.get(*query_param(address, "redirect_uri") +
                           "/?code=c&state=" + *query_param(address, "state"));
    });
    EXPECT_EQ(finish_google_sign_in(slot, options).error().message,
              "Google Ads access was not allowed. Sign in again and allow it.");
    callback.get();
    EXPECT_FALSE(slot.finished());

    google.enqueue(
        "POST", "/token",
        fake_json(R"({"refresh_token":"1//r","scope":"https://www.googleapis.com/auth/adwords"})"));
    google.enqueue("POST", "/token", fake_json(R"({"access_token":"a"})"));
    google.enqueue("GET", "/v26/customers:listAccessibleCustomers", fake_json("{}"));
    address = start();
    callback = std::async(std::launch::async, [&] {
        return browser.get(*query_param(address, "redirect_uri") +
                           "?code=c&state=" + *query_param(address, "state"));
    });
    EXPECT_EQ(finish_google_sign_in(slot, options).error().message,
              "This Google login has no Google Ads account. Sign in with the login that opens "
              "your Google Ads account.");
    callback.get();
    EXPECT_EQ(slot.finished()->refresh_token, "1//r");
}

TEST_F(GoogleSignInTest, ClientFileProblemsAndTimeouts) {
    EXPECT_EQ(
        start_google_sign_in(slot, R"({"web":{}})", options).error(),
        (SignInError{"invalid_input",
                     "This client is a Web application. Create a Desktop app client instead."}));
    EXPECT_FALSE(slot.waiting());
    options.callback_timeout = std::chrono::milliseconds(100);
    start();
    EXPECT_EQ(finish_google_sign_in(slot, options).error(),
              (SignInError{"popularity_error", "Google sign-in timed out. Try again."}));
}

TEST(CallbackRequest, ClassifiesRequests) {
    const std::string state = "s1";
    const std::vector<std::tuple<std::string, Kind, std::string>> cases = {
        {"GET /?state=s1&code=abc HTTP/1.1\r\n\r\n", Kind::Code, "abc"},
        {"GET /?code=a%2Fb&state=s1 HTTP/1.1\r\n", Kind::Code, "a/b"},
        {"GET /?state=s1&error=access_denied HTTP/1.1\r\n", Kind::Error, "access_denied"},
        {"GET /?state=bad&code=abc HTTP/1.1\r\n", Kind::Error, "the sign-in did not match"},
        {"GET /?error=x HTTP/1.1\r\n", Kind::Error, "the sign-in did not match"},
        {"GET /?state=s1&code= HTTP/1.1\r\n", Kind::NotCallback, ""},
        {"GET /favicon.ico HTTP/1.1\r\n", Kind::NotCallback, ""},
        {"GET /cb?state=s1&code=abc HTTP/1.1\r\n", Kind::NotCallback, ""},
        {"POST /?state=s1&code=abc HTTP/1.1\r\n", Kind::NotCallback, ""},
        {"GET /?state=s1 HTTP/1.1\r\n", Kind::NotCallback, ""},
        {"GET", Kind::NotCallback, ""},
    };
    for (const auto& [request, kind, value] : cases) {
        const auto got = detail::classify_callback_request(request, state);
        EXPECT_EQ(got.kind, kind) << request;
        EXPECT_EQ(got.value, value) << request;
    }
}

TEST(GoogleSignIn, ScopesAndCustomerIds) {
    EXPECT_TRUE(scope_grants_ads("openid https://www.googleapis.com/auth/adwords"));
    EXPECT_FALSE(scope_grants_ads("https://www.googleapis.com/auth/adwords.readonly"));
    EXPECT_FALSE(scope_grants_ads(""));
    EXPECT_EQ(customer_ids_from_resource_names({"customers/1234567890", "customers/123456789",
                                                "customers/12345678901", "customers/12345x7890",
                                                "customers/1234567890"}),
              (std::vector<std::string>{"1234567890", "1234567890"}));
}

}  // namespace
}  // namespace vorlaquin::popularity
