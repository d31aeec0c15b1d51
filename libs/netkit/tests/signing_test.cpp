#include "vorlaquin/netkit/signing.hpp"

#include <openssl/bio.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace vorlaquin::netkit {
namespace {

std::string fixture(const std::string& name) {
    std::ifstream in(std::string(VQ_TEST_DATA_DIR) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string base64url_decode(std::string_view text) {
    std::string b64(text);
    for (char& c : b64) c = c == '-' ? '+' : c == '_' ? '/' : c;
    while (b64.size() % 4) b64 += '=';
    std::string out(b64.size(), '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(b64.data()),
                            static_cast<int>(b64.size()));
    out.resize(static_cast<std::size_t>(n) - (b64.size() - text.size()));
    return out;
}

// Verifies a compact ES256 token with the public key in `public_pem`, using OpenSSL directly.
bool openssl_verifies(const std::string& token, const std::string& public_pem) {
    auto dot2 = token.rfind('.');
    std::string input = token.substr(0, dot2);
    std::string raw = base64url_decode(token.substr(dot2 + 1));
    if (raw.size() != 64) return false;
    ECDSA_SIG* sig = ECDSA_SIG_new();
    ECDSA_SIG_set0(sig, BN_bin2bn(reinterpret_cast<const unsigned char*>(raw.data()), 32, nullptr),
                   BN_bin2bn(reinterpret_cast<const unsigned char*>(raw.data()) + 32, 32, nullptr));
    unsigned char* der = nullptr;
    int der_len = i2d_ECDSA_SIG(sig, &der);
    ECDSA_SIG_free(sig);

    BIO* bio = BIO_new_mem_buf(public_pem.data(), static_cast<int>(public_pem.size()));
    EVP_PKEY* key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    bool ok =
        key && EVP_DigestVerifyInit(md, nullptr, EVP_sha256(), nullptr, key) == 1 &&
        EVP_DigestVerify(md, der, static_cast<size_t>(der_len),
                         reinterpret_cast<const unsigned char*>(input.data()), input.size()) == 1;
    EVP_MD_CTX_free(md);
    EVP_PKEY_free(key);
    OPENSSL_free(der);
    return ok;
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
        EXPECT_TRUE(openssl_verifies(*token, fixture("p256_public.pem")));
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

// Verifies a compact RS256 token with the public key in `public_pem`, using OpenSSL directly.
bool openssl_verifies_rs256(const std::string& token, const std::string& public_pem) {
    auto dot2 = token.rfind('.');
    std::string input = token.substr(0, dot2);
    std::string raw = base64url_decode(token.substr(dot2 + 1));
    BIO* bio = BIO_new_mem_buf(public_pem.data(), static_cast<int>(public_pem.size()));
    EVP_PKEY* key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    bool ok =
        key && EVP_DigestVerifyInit(md, nullptr, EVP_sha256(), nullptr, key) == 1 &&
        EVP_DigestVerify(md, reinterpret_cast<const unsigned char*>(raw.data()), raw.size(),
                         reinterpret_cast<const unsigned char*>(input.data()), input.size()) == 1;
    EVP_MD_CTX_free(md);
    EVP_PKEY_free(key);
    return ok;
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
    EXPECT_TRUE(openssl_verifies_rs256(*token, fixture("rsa_public.pem")));
    EXPECT_FALSE(openssl_verifies_rs256(*token + "A", fixture("rsa_public.pem")));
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
