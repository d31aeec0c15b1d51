#include "vorlaquin/console-google/token.hpp"

#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "play_fake.hpp"
#include "vorlaquin/netkit/form.hpp"
#include "vorlaquin/testkit/jwt.hpp"

namespace vorlaquin::console_google {
namespace {

using K = PlayError::Kind;
using namespace std::chrono_literals;
using testing::key_text;
using testing::PlayFake;
using Json = nlohmann::json;

bool verifies_with_public_key(const std::string& jwt) {
    return testkit::jwt_verifies(jwt, testing::fixture("play_rsa_public.pem"),
                                 testkit::JwtAlg::RS256);
}

TEST(ServiceAccountKey, RefusalsComeWithTheirOwnTexts) {
    const std::string email_text = "client_email must be a ...@...iam.gserviceaccount.com address";
    const struct {
        std::string name;
        std::string text;
        std::string want;
    } cases[] = {
        {"not json", "{nope", "file is not a service account JSON key"},
        {"array", "[]", "file is not a service account JSON key"},
        {"member of wrong type", key_text([](Json& k) { k["client_id"] = 5; }),
         "file is not a service account JSON key"},
        {"user credentials", key_text([](Json& k) { k["type"] = "authorized_user"; }),
         R"("type" must be "service_account" (OAuth client files are not supported))"},
        {"oauth client file", R"({"installed":{"client_id":"x"}})",
         R"("type" must be "service_account" (OAuth client files are not supported))"},
        {"email starts with at sign",
         key_text([](Json& k) { k["client_email"] = "@vq-test.iam.gserviceaccount.com"; }),
         email_text},
        {"email of another domain",
         key_text([](Json& k) { k["client_email"] = "me@example-company-domain.com"; }),
         email_text},
        {"key id with hyphen", key_text([](Json& k) { k["private_key_id"] = "abc-123"; }),
         "private_key_id is missing or malformed"},
        {"key id missing", key_text([](Json& k) { k.erase("private_key_id"); }),
         "private_key_id is missing or malformed"},
        {"ec key",
         key_text([](Json& k) { k["private_key"] = testing::fixture("play_ec_pkcs8.pem"); }),
         "private_key is not a valid RSA PEM private key"},
    };
    for (const auto& c : cases) {
        auto parsed = parse_service_account_key(c.text);
        ASSERT_FALSE(parsed) << c.name;
        EXPECT_EQ(parsed.error(), PlayError::of(K::InvalidCredentials, c.want)) << c.name;
    }
}

TEST(ServiceAccountKey, TrimmedEmailAndKeyIdBecomeIssuerAndKid) {
    auto key = parse_service_account_key(key_text([](Json& k) {
        k["client_email"] = std::string("  ") + testing::kClientEmail + "\n";
        k["private_key_id"] = " abc123 ";
    }));
    ASSERT_TRUE(key) << display_play_error(key.error());
    auto source = new_play_token_source(*key, "https://oauth2.googleapis.com/token",
                                        std::make_shared<ManualClock>());
    ASSERT_TRUE(source);
    EXPECT_EQ(source->issuer, testing::kClientEmail);
    EXPECT_EQ(source->key_id, "abc123");
    EXPECT_EQ(source->scope, kPublisherScope);

    auto jwt = sign_play_assertion(*source, 1'700'000'000);
    ASSERT_TRUE(jwt);
    EXPECT_EQ(testkit::jwt_part(*jwt, 0), R"({"typ":"JWT","alg":"RS256","kid":"abc123"})");
    EXPECT_EQ(
        testkit::jwt_part(*jwt, 1),
        std::string(R"({"iss":")") + testing::kClientEmail +
            R"(","scope":"https://www.googleapis.com/auth/androidpublisher","aud":"https://oauth2.googleapis.com/token","iat":1700000000,"exp":1700003600})");
    EXPECT_TRUE(verifies_with_public_key(*jwt));
}

TEST(PlayAccessToken, ExchangesASignedAssertionAtTheConfiguredEndpoint) {
    PlayFake fake;
    auto token = play_access_token(fake.client->token_source, fake.client->http);
    ASSERT_TRUE(token) << display_play_error(token.error());
    EXPECT_EQ(*token, "tok-1");
    auto sent = fake.server.requests_to("/token");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].header("content-type"), "application/x-www-form-urlencoded");
    EXPECT_FALSE(sent[0].header("authorization"));
    const std::string prefix =
        "grant_type=urn%3Aietf%3Aparams%3Aoauth%3Agrant-type%3Ajwt-bearer&assertion=";
    ASSERT_TRUE(sent[0].body.starts_with(prefix)) << sent[0].body;
    const std::string assertion = netkit::form_decode(sent[0].body.substr(prefix.size()));
    EXPECT_TRUE(verifies_with_public_key(assertion));
    auto claims = Json::parse(testkit::jwt_part(assertion, 1));
    EXPECT_EQ(claims["aud"], fake.server.base_url() + "/token");
    EXPECT_EQ(claims["exp"].get<std::int64_t>() - claims["iat"].get<std::int64_t>(), 3600);
}

TEST(PlayAccessToken, ServesTheCachedTokenUntilThreeHundredSecondsBeforeExpiry) {
    PlayFake fake;
    fake.server.enqueue("POST", "/token",
                        testkit::fake_json(R"({"access_token":"first","expires_in":3600})"));
    fake.server.enqueue("POST", "/token", testkit::fake_json(R"({"access_token":"second"})"));
    auto& source = fake.client->token_source;
    EXPECT_EQ(play_access_token(source, fake.client->http).value(), "first");
    fake.clock->advance(3299s);
    EXPECT_EQ(play_access_token(source, fake.client->http).value(), "first");
    fake.clock->advance(1s);
    EXPECT_EQ(play_access_token(source, fake.client->http).value(), "second");
    EXPECT_EQ(fake.server.requests_to("/token").size(), 2u);
    invalidate_play_token(source);
    EXPECT_EQ(play_access_token(source, fake.client->http).value(), "tok-1");
    EXPECT_EQ(fake.server.requests_to("/token").size(), 3u);
}

TEST(PlayAccessToken, ShortLifetimesAreNeverServedAgain) {
    PlayFake fake;
    fake.server.set_default("POST", "/token",
                            testkit::fake_json(R"({"access_token":"t","expires_in":300})"));
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(play_access_token(fake.client->token_source, fake.client->http));
    EXPECT_EQ(fake.server.requests_to("/token").size(), 2u);
}

TEST(PlayAccessToken, ConcurrentCallersShareOneExchange) {
    PlayFake fake;
    fake.server.hold("POST", "/token");
    auto call = [&] { return play_access_token(fake.client->token_source, fake.client->http); };
    auto first = std::async(std::launch::async, call);
    ASSERT_TRUE(fake.server.wait_for_requests(1, 5s));
    auto second = std::async(std::launch::async, call);
    // Give the second caller time to reach the cache lock; without it, it would send its own
    // exchange now.
    EXPECT_FALSE(fake.server.wait_for_requests(2, 200ms));
    fake.server.release("POST", "/token");
    EXPECT_EQ(first.get().value(), "tok-1");
    EXPECT_EQ(second.get().value(), "tok-1");
    EXPECT_EQ(fake.server.requests_to("/token").size(), 1u);
}

TEST(PlayAccessToken, FailedExchangesKeepTheCacheAndSayWhy) {
    const struct {
        testkit::FakeResponse answer;
        PlayError want;
    } cases[] = {
        {testkit::fake_json(
             R"({"error":"invalid_grant","error_description":"Invalid JWT Signature."})", 400),
         PlayError::of(K::SignInFailed, "Invalid JWT Signature.")},
        {testkit::fake_json(R"({"error":"invalid_grant"})", 400),
         PlayError::of(K::SignInFailed, "invalid_grant")},
        {testkit::fake_json(R"({"error":"invalid_grant","error_description":""})", 400),
         PlayError::of(K::SignInFailed, "HTTP 400")},
        {testkit::fake_text(400, "<html>"), PlayError::of(K::SignInFailed, "HTTP 400")},
        {testkit::fake_json("{}"),
         PlayError::of(K::Unexpected, "token response without access_token")},
    };
    for (const auto& c : cases) {
        PlayFake fake;
        fake.server.enqueue("POST", "/token", c.answer);
        auto got = play_access_token(fake.client->token_source, fake.client->http);
        ASSERT_FALSE(got);
        EXPECT_EQ(got.error(), c.want);
        EXPECT_EQ(display_play_error(got.error()).find("tok-"), std::string::npos);
        EXPECT_FALSE(fake.client->token_source.cache->token);
    }
}

}  // namespace
}  // namespace vorlaquin::console_google
