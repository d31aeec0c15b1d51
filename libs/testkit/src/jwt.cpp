#include "vorlaquin/testkit/jwt.hpp"

#include <openssl/bio.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace vorlaquin::testkit {

namespace {

// ECDSA signatures travel as r || s in a token, as DER for OpenSSL.
std::string es256_der(const std::string& raw) {
    if (raw.size() != 64) return {};
    ECDSA_SIG* sig = ECDSA_SIG_new();
    const auto* bytes = reinterpret_cast<const unsigned char*>(raw.data());
    ECDSA_SIG_set0(sig, BN_bin2bn(bytes, 32, nullptr), BN_bin2bn(bytes + 32, 32, nullptr));
    unsigned char* der = nullptr;
    const int len = i2d_ECDSA_SIG(sig, &der);
    ECDSA_SIG_free(sig);
    std::string out = len > 0 ? std::string(reinterpret_cast<char*>(der), len) : std::string();
    OPENSSL_free(der);
    return out;
}

}  // namespace

std::string base64url_decode(std::string_view text) {
    while (!text.empty() && text.back() == '=') text.remove_suffix(1);
    std::string b64(text);
    for (char& c : b64) c = c == '-' ? '+' : c == '_' ? '/' : c;
    while (b64.size() % 4) b64 += '=';
    std::string out(b64.size(), '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(b64.data()),
                                  static_cast<int>(b64.size()));
    if (n < 0) return {};
    out.resize(static_cast<std::size_t>(n) - (b64.size() - text.size()));
    return out;
}

std::string jwt_part(std::string_view token, int index) {
    std::size_t start = 0;
    for (int i = 0; i < index; ++i) start = token.find('.', start) + 1;
    return base64url_decode(token.substr(start, token.find('.', start) - start));
}

bool jwt_verifies(std::string_view token, std::string_view public_pem, JwtAlg alg) {
    const auto dot = token.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view input = token.substr(0, dot);
    std::string signature = base64url_decode(token.substr(dot + 1));
    if (alg == JwtAlg::ES256) signature = es256_der(signature);
    if (signature.empty()) return false;

    BIO* bio = BIO_new_mem_buf(public_pem.data(), static_cast<int>(public_pem.size()));
    EVP_PKEY* key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    const bool ok =
        key && EVP_DigestVerifyInit(md, nullptr, EVP_sha256(), nullptr, key) == 1 &&
        EVP_DigestVerify(md, reinterpret_cast<const unsigned char*>(signature.data()),
                         signature.size(), reinterpret_cast<const unsigned char*>(input.data()),
                         input.size()) == 1;
    EVP_MD_CTX_free(md);
    EVP_PKEY_free(key);
    return ok;
}

}  // namespace vorlaquin::testkit
