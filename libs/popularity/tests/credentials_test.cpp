#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "vorlaquin/popularity/credentials.hpp"
#include "vorlaquin/testkit/paths.hpp"

namespace vorlaquin::popularity {
namespace {

constexpr std::string_view kNotClient =
    "This is not an OAuth client file. In Google Cloud, open Clients and download the JSON of a "
    "Desktop app client.";
const std::string kToken(kGoogleTokenEndpoint);

std::string installed(std::string_view token_uri_member = "") {
    return R"({"installed":{"client_id":" id.apps ","client_secret":" s3cret ")" +
           std::string(token_uri_member) + "}}";
}

std::string read_error(std::string_view text) {
    auto client = read_client_file(text, kToken);
    return client ? "ok" : client.error().message;
}

TEST(ReadClientFile, RefusesWhatIsNotADesktopClient) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"web":{"client_id":"a"}})",
         "This client is a Web application. Create a Desktop app client instead."},
        {R"({"installed":null})", std::string(kNotClient)},
        {R"({"installed":{"client_id":"a"}})", std::string(kNotClient)},
        {R"({"installed":{"client_id":"a","client_secret":"b"},"installed":{}})",
         std::string(kNotClient)},
        {installed() + " x", std::string(kNotClient)},
        {R"({"installed":{"client_id":"a","client_secret":"   "}})",
         "The client file has no client ID or secret."},
        {installed() + std::string(16384, ' '),
         "This file is too large to be an OAuth client file."},
    };
    for (const auto& [text, message] : cases) EXPECT_EQ(read_error(text), message) << text;
    // Exactly 16384 bytes is still read.
    std::string padded = installed();
    padded += std::string(16384 - padded.size(), ' ');
    EXPECT_EQ(read_error(padded), "ok");
}

TEST(ReadClientFile, ReadsTheInstalledSectionTrimmed) {
    auto client = read_client_file(
        R"({"web":{},"installed":{"client_id":" id ","client_secret":"s","x":1}})", kToken);
    ASSERT_TRUE(client);
    EXPECT_EQ(client->client_id, "id");
    EXPECT_EQ(client->client_secret, "s");
    EXPECT_EQ(client->token_endpoint, kToken);
}

TEST(ReadClientFile, TakesTheFileTokenUriOnlyOnTheConfiguredHost) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"(,"token_uri":"https://oauth2.googleapis.com/token2")",
         "https://oauth2.googleapis.com/token2"},
        {R"(,"token_uri":"https://evil.example/token")", kToken},
        {R"(,"token_uri":"http://oauth2.googleapis.com/token")", kToken},
        {R"(,"token_uri":" https://oauth2.googleapis.com/token")", kToken},
        {R"(,"token_uri":"https://")", kToken},
        {R"(,"token_uri":null)", kToken},
    };
    for (const auto& [member, endpoint] : cases) {
        auto client = read_client_file(installed(member), kToken);
        ASSERT_TRUE(client) << member;
        EXPECT_EQ(client->token_endpoint, endpoint) << member;
    }
    // Pointed at a local server, the file cannot send the secret anywhere else.
    auto local = read_client_file(installed(R"(,"token_uri":"https://evil.example/t")"),
                                  "http://127.0.0.1:9/token");
    EXPECT_EQ(local->token_endpoint, "http://127.0.0.1:9/token");
}

TEST(GoogleAdsEndpoints, AcceptsOverridesOnGoogleHostsOrLoopbackOnly) {
    auto local = google_ads_endpoints("http://127.0.0.1:5/token", "http://localhost:6");
    EXPECT_EQ(local.token_endpoint, "http://127.0.0.1:5/token");
    EXPECT_EQ(local.api_base, "http://localhost:6");
    auto foreign =
        google_ads_endpoints("https://evil.example/token", "http://googleads.googleapis.com");
    EXPECT_EQ(foreign.token_endpoint, kGoogleTokenEndpoint);
    EXPECT_EQ(foreign.api_base, kGoogleAdsApiBase);
    auto google = google_ads_endpoints(std::nullopt, "https://googleads.googleapis.com/");
    EXPECT_EQ(google.api_base, "https://googleads.googleapis.com/");
}

std::string test_key_pem() {
    return testkit::read_source_file("libs/popularity/tests/data/p256_sec1.pem");
}

TEST(CheckAppleAdsConfig, ChecksInOrder) {
    AppleAdsConfig good;
    good.client_id = "SEARCHADS.1";
    good.team_id = "SEARCHADS.1";
    good.key_id = "k";
    good.private_key_pem = test_key_pem();
    EXPECT_TRUE(check_apple_ads_config(good));

    auto message = [](AppleAdsConfig config) {
        auto checked = check_apple_ads_config(config);
        return checked ? std::string("ok") : display_popularity_error(checked.error());
    };
    AppleAdsConfig missing = good;
    missing.team_id = " ";
    missing.key_id = "";
    missing.batch_size = 0;
    EXPECT_EQ(message(missing), "not configured: Apple Ads credentials missing: team_id, key_id");
    AppleAdsConfig c = good;
    c.page_size = 10000;
    EXPECT_EQ(message(c), "ok");
    c.page_size = 10001;
    EXPECT_EQ(message(c), "invalid input: page_size must be 1..=10000");
    c.page_size = 0;
    EXPECT_EQ(message(c), "invalid input: page_size must be 1..=10000");
    c = good;
    c.lookback_weeks = 0;
    EXPECT_EQ(message(c), "invalid input: lookback_weeks must be > 0");
    c = good;
    c.private_key_pem = "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n";
    EXPECT_EQ(message(c),
              "authentication failed: Apple Ads private key is not a valid P-256 PEM (expected EC "
              "PRIVATE KEY or PRIVATE KEY)");
}

std::string base64url_decode(std::string_view text) {
    std::string standard(text);
    for (char& ch : standard) ch = ch == '-' ? '+' : ch == '_' ? '/' : ch;
    while (standard.size() % 4) standard += '=';
    static const std::string alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    int bits = 0, value = 0;
    for (char ch : standard) {
        if (ch == '=') break;
        value = (value << 6) | static_cast<int>(alphabet.find(ch));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((value >> bits) & 0xFF));
        }
    }
    return out;
}

TEST(AppleAdsClientSecret, SignsTheClaimsInOrder) {
    ClientSecretClaims claims{
        "SEARCHADS.client", "SEARCHADS.team", "key-1",
        1'700'000'000,      15'551'999,       *netkit::parse_p256_private_key(test_key_pem())};
    auto token = apple_ads_client_secret(claims);
    ASSERT_TRUE(token);
    const auto first = token->find('.');
    const auto second = token->find('.', first + 1);
    EXPECT_EQ(base64url_decode(token->substr(0, first)),
              R"({"typ":"JWT","alg":"ES256","kid":"key-1"})");
    EXPECT_EQ(
        base64url_decode(token->substr(first + 1, second - first - 1)),
        R"({"iss":"SEARCHADS.team","sub":"SEARCHADS.client","aud":"https://appleid.apple.com","iat":1700000000,"exp":1715551999})");
    EXPECT_EQ(base64url_decode(token->substr(second + 1)).size(), 64u);

    for (std::uint64_t lifetime : {0ull, 15'552'000ull}) {
        claims.lifetime = lifetime;
        EXPECT_EQ(apple_ads_client_secret(claims).error().message,
                  "client secret lifetime must be between 1 second and 180 days");
    }
}

}  // namespace
}  // namespace vorlaquin::popularity
