#include "vorlaquin/netkit/signing.hpp"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "vorlaquin/testkit/paths.hpp"
#include "vorlaquin/testkit/jwt.hpp"

namespace vorlaquin::netkit {
namespace {

std::string fixture(const std::string& name) {
    return testkit::read_source_file("libs/netkit/tests/data/" + name);
}

TEST(ParseP256PrivateKey, AcceptsSec1AndPkcs8FormsOfTheSameKey) {
    auto pkcs8 = parse_p256_private_key("   " + fixture("p256_pkcs8.pem") + "\n\n");
    auto sec1 = parse_p256_private_key(fixture("p256_sec1.pem"));
    ASSERT_TRUE(pkcs8);
    ASSERT_TRUE(sec1);
    EXPECT_EQ(sec1->pkcs8_der, pkcs8->pkcs8_der);  // re-encoded as PKCS#8

    const std::string header = R"({"alg":"ES256","kid":"K1","typ":"JWT"})";
    const std::string claims = R"({"iss":"issuer","exp":1700000000})";
    for (const auto* key : {&*pkcs8, &*sec1}) {
        auto token = sign_es256_jwt(*key, header, claims);
        ASSERT_TRUE(token);
        EXPECT_TRUE(
            token->starts_with(base64url_encode(header) + "." + base64url_encode(claims) + "."));
        EXPECT_TRUE(
            testkit::jwt_verifies(*token, fixture("p256_public.pem"), testkit::JwtAlg::ES256));
    }
}

TEST(ParseP256PrivateKey, RefusesOtherKeysAndBrokenText) {
    const std::string sec1 = fixture("p256_sec1.pem");
    std::string damaged = sec1;
    damaged[40] = damaged[40] == 'A' ? 'B' : 'A';
    damaged.erase(60, 8);
    const char* cases[] = {"", "no pem here"};
    for (auto text : cases) {
        EXPECT_EQ(parse_p256_private_key(text).error(), SigningError::invalid_key()) << text;
    }
    for (const auto& text :
         {fixture("p384_sec1.pem"), fixture("p384_pkcs8.pem"), fixture("rsa_pkcs8.pem"),
          fixture("p256_public.pem"), damaged + fixture("p256_pkcs8.pem"),
          // a SEC1 marker with the PKCS#8 content under it: the label must match exactly
          std::string("-----BEGIN EC PRIVATE KEY-----\n") + fixture("p256_pkcs8.pem")}) {
        auto parsed = parse_p256_private_key(text);
        ASSERT_FALSE(parsed) << text;
        EXPECT_EQ(parsed.error(), SigningError::invalid_key());
    }
    EXPECT_EQ(display_signing_error(SigningError::invalid_key()),
              "not a valid P-256 private key (expected EC PRIVATE KEY or PRIVATE KEY PEM)");
    EXPECT_EQ(display_signing_error(SigningError::sign("boom")), "failed to sign token: boom");
}

TEST(ParseRsaPrivateKey, AcceptsPkcs1AndPkcs8FormsOfTheSameKey) {
    auto pkcs8 = parse_rsa_private_key(fixture("rsa_pkcs8.pem"));
    auto pkcs1 = parse_rsa_private_key("\n" + fixture("rsa_pkcs1.pem"));
    ASSERT_TRUE(pkcs8);
    ASSERT_TRUE(pkcs1);
    EXPECT_EQ(pkcs1->pkcs8_der, pkcs8->pkcs8_der);

    const std::string header = R"({"typ":"JWT","alg":"RS256","kid":"k1"})";
    const std::string claims = R"({"iss":"a@b","exp":1700003600})";
    auto token = sign_rs256_jwt(*pkcs1, header, claims);
    ASSERT_TRUE(token);
    EXPECT_TRUE(
        token->starts_with(base64url_encode(header) + "." + base64url_encode(claims) + "."));
    EXPECT_TRUE(testkit::jwt_verifies(*token, fixture("rsa_public.pem"), testkit::JwtAlg::RS256));
    EXPECT_FALSE(
        testkit::jwt_verifies(*token + "A", fixture("rsa_public.pem"), testkit::JwtAlg::RS256));
}

TEST(ParseRsaPrivateKey, RefusesEcKeysPublicKeysAndBrokenText) {
    std::string damaged = fixture("rsa_pkcs1.pem");
    damaged.erase(80, 12);
    for (const auto& text : {std::string(), std::string("no pem"), fixture("p256_pkcs8.pem"),
                             fixture("p256_sec1.pem"), fixture("rsa_public.pem"), damaged}) {
        auto parsed = parse_rsa_private_key(text);
        ASSERT_FALSE(parsed) << text;
        EXPECT_EQ(parsed.error(), SigningError::invalid_key());
    }
}

TEST(Base64Url, EncodesWithoutPadding) {
    EXPECT_EQ(base64url_encode(""), "");
    EXPECT_EQ(base64url_encode("f"), "Zg");
    EXPECT_EQ(base64url_encode("fo"), "Zm8");
    EXPECT_EQ(base64url_encode("foo"), "Zm9v");
    EXPECT_EQ(base64url_encode("\xfb\xff"), "-_8");
}

}  // namespace
}  // namespace vorlaquin::netkit
