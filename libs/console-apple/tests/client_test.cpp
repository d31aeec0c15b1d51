#include "vorlaquin/console-apple/client.hpp"

#include <nlohmann/json.hpp>

#include "asc_fixture.hpp"
#include "vorlaquin/testkit/jwt.hpp"

namespace vorlaquin::console_apple {
namespace {

using namespace std::chrono_literals;
using testing::key_file;
using testing::kIssuer;
using testing::kKeyId;
using testing::test_options;

constexpr const char* kIssuerMessage =
    "invalid App Store Connect credentials: issuer ID must be a UUID like "
    "57246542-96fe-1a63-e053-0824d011072a";
constexpr const char* kKeyIdMessage =
    "invalid App Store Connect credentials: key ID must be 10 letters/digits (from the "
    "AuthKey_<KEYID>.p8 file name)";
constexpr const char* kKeyMessage =
    "invalid App Store Connect credentials: private key is not a valid App Store Connect .p8 "
    "(PKCS#8 EC P-256) key";

Result<std::shared_ptr<const AscClient>, AscError> build(
    std::string_view issuer, std::string_view key_id, const std::string& pem,
    std::optional<std::string> base_url = std::nullopt) {
    return build_asc_client(issuer, key_id, pem, base_url,
                            test_options(std::make_shared<ManualClock>()));
}

TEST(BuildAscClient, NormalisesAndChecksTheThreeValues) {
    const std::string pkcs8 = key_file("p256_pkcs8.pem");
    struct Case {
        std::string issuer;
        std::string key_id;
        std::string pem;
        const char* error;  // nullptr: accepted
    } cases[] = {
        {"  57246542-96FE-1A63-E053-0824D011072A \n", "abc123def4", pkcs8, nullptr},
        {"5724654296fe1a63e0530824d011072a", kKeyId, pkcs8, kIssuerMessage},
        {"{57246542-96fe-1a63-e053-0824d011072a}", kKeyId, pkcs8, kIssuerMessage},
        {"57246542-96fe-1a63-e053-0824d011072ab", kKeyId, pkcs8, kIssuerMessage},
        {"57246542-96fe-1a63-e053-0824d01107zz", kKeyId, pkcs8, kIssuerMessage},
        {kIssuer, "ABC123DEF", pkcs8, kKeyIdMessage},
        {kIssuer, "ABC123DEF45", pkcs8, kKeyIdMessage},
        {kIssuer, "ABC-23DEF4", pkcs8, kKeyIdMessage},
        {kIssuer, kKeyId, key_file("p256_sec1.pem"), kKeyMessage},
        {kIssuer, kKeyId, key_file("rsa_pkcs8.pem"), kKeyMessage},
        {kIssuer, kKeyId, key_file("p384_pkcs8.pem"), kKeyMessage},
        {kIssuer, kKeyId, "not a key", kKeyMessage},
        // The issuer is checked first.
        {"bad", "bad", "bad", kIssuerMessage},
    };
    for (const auto& c : cases) {
        auto built = build(c.issuer, c.key_id, c.pem);
        if (c.error == nullptr) {
            ASSERT_TRUE(built) << display_asc_error(built.error());
            EXPECT_EQ((*built)->issuer_id(), kIssuer);
            EXPECT_EQ((*built)->key_id(), kKeyId);
        } else {
            ASSERT_FALSE(built) << c.issuer << " " << c.key_id;
            EXPECT_EQ(built.error().kind, AscError::Kind::InvalidCredentials);
            EXPECT_EQ(display_asc_error(built.error()), c.error) << c.issuer << " " << c.key_id;
        }
    }
}

TEST(BuildAscClient, TakesTheApiHostOrAnOverrideOnItOrOnALocalServer) {
    const std::string pem = key_file("p256_pkcs8.pem");
    struct Case {
        std::optional<std::string> override_url;
        std::string want;  // the base URL, or the error's display text
        bool ok;
    } cases[] = {
        {std::nullopt, "https://api.appstoreconnect.apple.com/", true},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/", true},
        {"http://localhost:9/api", "http://localhost:9/api/", true},
        {"https://API.appstoreconnect.apple.com/v2/", "https://API.appstoreconnect.apple.com/v2/",
         true},
        {"https://evil.test/", "refusing to send credentials to host 'evil.test'", false},
        {"http://api.appstoreconnect.apple.com/",
         "refusing to send credentials to host "
         "'api.appstoreconnect.apple.com'",
         false},
    };
    for (const auto& c : cases) {
        auto built = build(kIssuer, kKeyId, pem, c.override_url);
        if (c.ok) {
            ASSERT_TRUE(built) << display_asc_error(built.error());
            EXPECT_EQ((*built)->base_url(), c.want);
        } else {
            ASSERT_FALSE(built);
            EXPECT_EQ(display_asc_error(built.error()), c.want);
        }
    }
    auto unparsable = build(kIssuer, kKeyId, pem, "::not a url");
    ASSERT_FALSE(unparsable);
    EXPECT_EQ(unparsable.error().kind, AscError::Kind::InvalidInput);
    EXPECT_TRUE(display_asc_error(unparsable.error()).starts_with("invalid input: bad base url: "));
}

struct AscTokenTest : ::testing::Test {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<const AscClient> client = *build_asc_client(
        kIssuer, kKeyId, key_file("p256_pkcs8.pem"), std::nullopt, test_options(clock));

    std::int64_t now() const {
        return std::chrono::floor<std::chrono::seconds>(clock->now().time_since_epoch()).count();
    }
};

TEST_F(AscTokenTest, CarriesKeyIssuerAudienceAndVerifiesWithOpenSsl) {
    auto token = asc_token(*client);
    ASSERT_TRUE(token) << display_asc_error(token.error());
    const std::string header = testkit::jwt_part(*token, 0);
    const std::string claims_text = testkit::jwt_part(*token, 1);
    EXPECT_EQ(header, R"({"typ":"JWT","alg":"ES256","kid":"ABC123DEF4"})");
    const auto claims = nlohmann::json::parse(claims_text);
    EXPECT_EQ(claims["iss"], kIssuer);
    EXPECT_EQ(claims["aud"], "appstoreconnect-v1");
    EXPECT_EQ(claims["iat"], now());
    EXPECT_EQ(claims["exp"], now() + 900);
    EXPECT_EQ(claims_text, R"({"iss":")" + std::string(kIssuer) + R"(","iat":)" +
                               std::to_string(now()) + R"(,"exp":)" + std::to_string(now() + 900) +
                               R"(,"aud":"appstoreconnect-v1"})");
    EXPECT_TRUE(testkit::jwt_verifies(*token, key_file("p256_public.pem"), testkit::JwtAlg::ES256));
}

TEST_F(AscTokenTest, IsReusedFor599SecondsThenSignedAnew) {
    const std::string first = *asc_token(*client);
    clock->advance(599s);
    EXPECT_EQ(*asc_token(*client), first);
    clock->advance(1s);
    const std::string second = *asc_token(*client);
    EXPECT_NE(second, first);
    EXPECT_EQ(nlohmann::json::parse(testkit::jwt_part(second, 1))["iat"], now());
}

TEST_F(AscTokenTest, InvalidationAndAClockGoneBackForceANewToken) {
    const std::string first = *asc_token(*client);
    invalidate_asc_token(*client);
    const std::string after_invalidation = *asc_token(*client);
    EXPECT_NE(after_invalidation, first);
    clock->set_now(clock->now() - 1s);
    EXPECT_NE(*asc_token(*client), after_invalidation);
}

}  // namespace
}  // namespace vorlaquin::console_apple
