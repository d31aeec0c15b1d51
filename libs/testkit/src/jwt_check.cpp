#include "vorlaquin/testkit/jwt_check.hpp"

#include <openssl/bio.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace vorlaquin::testkit {

namespace {

template <auto Free>
struct Deleter {
    template <class T>
    void operator()(T* p) const {
        Free(p);
    }
};

// OPENSSL_free is a macro; this gives it an address.
void free_openssl(unsigned char* p) {
    OPENSSL_free(p);
}

int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

}  // namespace

std::optional<std::string> base64url_decode(std::string_view text) {
    while (text.ends_with('=')) text.remove_suffix(1);
    std::string out;
    unsigned bits = 0;
    int held = 0;
    for (char c : text) {
        const int v = sextet(c);
        if (v < 0) return std::nullopt;
        bits = (bits << 6) | static_cast<unsigned>(v);
        held += 6;
        if (held >= 8) {
            held -= 8;
            out += static_cast<char>((bits >> held) & 0xff);
        }
    }
    return out;
}

std::optional<JwtParts> jwt_parts(std::string_view token) {
    const auto dot1 = token.find('.');
    const auto dot2 = token.rfind('.');
    if (dot1 == std::string_view::npos || dot1 == dot2) return std::nullopt;
    auto header = base64url_decode(token.substr(0, dot1));
    auto claims = base64url_decode(token.substr(dot1 + 1, dot2 - dot1 - 1));
    if (!header || !claims) return std::nullopt;
    return JwtParts{std::move(*header), std::move(*claims)};
}

bool es256_verifies(std::string_view token, std::string_view public_key_pem) {
    const auto dot2 = token.rfind('.');
    if (dot2 == std::string_view::npos) return false;
    const std::string_view input = token.substr(0, dot2);
    auto raw = base64url_decode(token.substr(dot2 + 1));
    if (!raw || raw->size() != 64) return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(raw->data());

    std::unique_ptr<ECDSA_SIG, Deleter<ECDSA_SIG_free>> sig(ECDSA_SIG_new());
    ECDSA_SIG_set0(sig.get(), BN_bin2bn(bytes, 32, nullptr), BN_bin2bn(bytes + 32, 32, nullptr));
    unsigned char* der = nullptr;
    const int der_len = i2d_ECDSA_SIG(sig.get(), &der);
    std::unique_ptr<unsigned char, Deleter<free_openssl>> der_owner(der);
    if (der_len <= 0) return false;

    std::unique_ptr<BIO, Deleter<BIO_free>> bio(
        BIO_new_mem_buf(public_key_pem.data(), static_cast<int>(public_key_pem.size())));
    std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>> key(
        PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX_free>> md(EVP_MD_CTX_new());
    return key && EVP_DigestVerifyInit(md.get(), nullptr, EVP_sha256(), nullptr, key.get()) == 1 &&
           EVP_DigestVerify(md.get(), der, static_cast<std::size_t>(der_len),
                            reinterpret_cast<const unsigned char*>(input.data()),
                            input.size()) == 1;
}

}  // namespace vorlaquin::testkit
