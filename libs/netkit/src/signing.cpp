#include "vorlaquin/netkit/signing.hpp"

#include <openssl/bio.h>
#include <openssl/core_names.h>
#include <openssl/decoder.h>
#include <openssl/ec.h>
#include <openssl/encoder.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <initializer_list>
#include <memory>
#include <optional>

#include "vorlaquin/base/text.hpp"

namespace vorlaquin::netkit {

namespace {

template <auto Free>
struct Deleter {
    template <class T>
    void operator()(T* p) const {
        Free(p);
    }
};
using Bio = std::unique_ptr<BIO, Deleter<BIO_free>>;
using PKey = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX_free>>;
using DecoderCtx = std::unique_ptr<OSSL_DECODER_CTX, Deleter<OSSL_DECODER_CTX_free>>;
using EncoderCtx = std::unique_ptr<OSSL_ENCODER_CTX, Deleter<OSSL_ENCODER_CTX_free>>;
using EcdsaSig = std::unique_ptr<ECDSA_SIG, Deleter<ECDSA_SIG_free>>;

struct OpenSslFree {
    void operator()(void* p) const { OPENSSL_free(p); }
};

constexpr std::string_view kSec1Begin = "-----BEGIN EC PRIVATE KEY-----";
constexpr std::string_view kPkcs8Begin = "-----BEGIN PRIVATE KEY-----";
constexpr std::string_view kPkcs1Begin = "-----BEGIN RSA PRIVATE KEY-----";

// The DER content of the first PEM block at `text`, when its label is exactly `label`.
std::optional<std::vector<unsigned char>> pem_block(std::string_view text, const char* label) {
    Bio bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
    if (!bio) return std::nullopt;
    char* name = nullptr;
    char* header = nullptr;
    unsigned char* data = nullptr;
    long len = 0;
    if (PEM_read_bio(bio.get(), &name, &header, &data, &len) != 1) return std::nullopt;
    std::unique_ptr<char, OpenSslFree> name_owner(name);
    std::unique_ptr<char, OpenSslFree> header_owner(header);
    std::unique_ptr<unsigned char, OpenSslFree> data_owner(data);
    if (std::string_view(name) != label || len <= 0) return std::nullopt;
    return std::vector<unsigned char>(data, data + len);
}

// A private key of `type` ("EC", "RSA") decoded from DER of the given structure ("type-specific"
// for SEC1 and PKCS#1, "PrivateKeyInfo" for PKCS#8).
PKey decode_private(const std::vector<unsigned char>& der, const char* structure,
                    const char* type) {
    EVP_PKEY* raw = nullptr;
    DecoderCtx ctx(OSSL_DECODER_CTX_new_for_pkey(
        &raw, "DER", structure, type, OSSL_KEYMGMT_SELECT_PRIVATE_KEY, nullptr, nullptr));
    if (!ctx) return nullptr;
    const unsigned char* p = der.data();
    size_t len = der.size();
    if (OSSL_DECODER_from_data(ctx.get(), &p, &len) != 1 || !raw || len != 0) {
        EVP_PKEY_free(raw);
        return nullptr;
    }
    PKey key(raw);
    if (!EVP_PKEY_is_a(key.get(), type)) return nullptr;
    return key;
}

// A private EC key on P-256 decoded from DER of the given structure.
PKey decode_p256(const std::vector<unsigned char>& der, const char* structure) {
    PKey key = decode_private(der, structure, "EC");
    if (!key) return nullptr;
    char group[64] = {0};
    size_t group_len = 0;
    if (EVP_PKEY_get_group_name(key.get(), group, sizeof group, &group_len) != 1) return nullptr;
    if (std::string_view(group, group_len) != "prime256v1") return nullptr;
    return key;
}

std::optional<std::vector<unsigned char>> to_pkcs8(const PKey& key) {
    EncoderCtx ctx(OSSL_ENCODER_CTX_new_for_pkey(key.get(), OSSL_KEYMGMT_SELECT_ALL, "DER",
                                                 "PrivateKeyInfo", nullptr));
    if (!ctx) return std::nullopt;
    unsigned char* data = nullptr;
    size_t len = 0;
    if (OSSL_ENCODER_to_data(ctx.get(), &data, &len) != 1) return std::nullopt;
    std::unique_ptr<unsigned char, OpenSslFree> owner(data);
    return std::vector<unsigned char>(data, data + len);
}

// The SHA-256 signature of `input` in the key's own form (DER for ECDSA, PKCS#1 v1.5 for RSA).
Result<std::string, std::string> sha256_signature(const PKey& key, std::string_view input) {
    MdCtx md(EVP_MD_CTX_new());
    if (!md || EVP_DigestSignInit(md.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1) {
        return unexpected(std::string("cannot start signing"));
    }
    size_t len = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(input.data());
    if (EVP_DigestSign(md.get(), nullptr, &len, in, input.size()) != 1) {
        return unexpected(std::string("cannot size the signature"));
    }
    std::string out(len, '\0');
    if (EVP_DigestSign(md.get(), reinterpret_cast<unsigned char*>(out.data()), &len, in,
                       input.size()) != 1) {
        return unexpected(std::string("signing failed"));
    }
    out.resize(len);
    return out;
}

Result<std::string, std::string> es256_signature(const PKey& key, std::string_view input) {
    std::string der = VQ_TRY(sha256_signature(key, input));
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    EcdsaSig sig(d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(der.size())));
    if (!sig) return unexpected(std::string("malformed ECDSA signature"));
    const BIGNUM* r = nullptr;
    const BIGNUM* s = nullptr;
    ECDSA_SIG_get0(sig.get(), &r, &s);
    std::string fixed(64, '\0');
    auto* out = reinterpret_cast<unsigned char*>(fixed.data());
    if (BN_bn2binpad(r, out, 32) != 32 || BN_bn2binpad(s, out + 32, 32) != 32) {
        return unexpected(std::string("signature does not fit ES256"));
    }
    return fixed;
}

}  // namespace

namespace {

// Base64 over `alphabet` (64 characters), with "=" padding to a multiple of four when `pad`.
std::string encode_base64(std::string_view bytes, const char* alphabet, bool pad) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t v = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    if (bytes.size() - i == 1) {
        std::uint32_t v = byte(i) << 16;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        if (pad) out += "==";
    } else if (bytes.size() - i == 2) {
        std::uint32_t v = (byte(i) << 16) | (byte(i + 1) << 8);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        if (pad) out += '=';
    }
    return out;
}

}  // namespace

std::string base64url_encode(std::string_view bytes) {
    return encode_base64(bytes, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_",
                         false);
}

std::string base64_encode(std::string_view bytes) {
    return encode_base64(bytes, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/",
                         true);
}

namespace {

using Signer = Result<std::string, std::string> (*)(const PKey&, std::string_view);

Result<std::string, SigningError> sign_jwt(const PKey& key, Signer signer,
                                           std::string_view header_json,
                                           std::string_view claims_json) {
    if (!key) return unexpected(SigningError::sign("the key cannot be loaded"));
    std::string input = base64url_encode(header_json) + "." + base64url_encode(claims_json);
    auto signature = signer(key, input);
    if (!signature) return unexpected(SigningError::sign(signature.error()));
    return input + "." + base64url_encode(*signature);
}

// The first PEM block that starts with one of `forms` (begin line, label, DER structure), decoded
// as a private key of `type` and re-encoded as PKCS#8.
struct PemForm {
    std::string_view begin;
    const char* label;
    const char* structure;
};

std::optional<std::vector<unsigned char>> private_key_pkcs8(
    std::string_view pem, std::initializer_list<PemForm> forms,
    PKey (*decode)(const std::vector<unsigned char>&, const char*)) {
    const std::string_view text = trim_unicode(pem);
    for (const PemForm& form : forms) {
        auto at = text.find(form.begin);
        if (at == std::string_view::npos) continue;
        auto block = pem_block(text.substr(at), form.label);
        if (!block) return std::nullopt;
        PKey key = decode(*block, form.structure);
        if (!key) return std::nullopt;
        return to_pkcs8(key);
    }
    return std::nullopt;
}

PKey decode_rsa(const std::vector<unsigned char>& der, const char* structure) {
    return decode_private(der, structure, "RSA");
}

}  // namespace

Result<std::string, SigningError> sign_es256_jwt(const Es256Key& key, std::string_view header_json,
                                                 std::string_view claims_json) {
    return sign_jwt(decode_p256(key.pkcs8_der, "PrivateKeyInfo"), &es256_signature, header_json,
                    claims_json);
}

Result<std::string, SigningError> sign_rs256_jwt(const Rs256Key& key, std::string_view header_json,
                                                 std::string_view claims_json) {
    return sign_jwt(decode_rsa(key.pkcs8_der, "PrivateKeyInfo"), &sha256_signature, header_json,
                    claims_json);
}

namespace {

// Reads the key from the first of `forms` found and makes it prove that it signs before any
// client keeps it.
template <class Key>
Result<Key, SigningError> parse_signing_key(
    std::string_view pem, std::initializer_list<PemForm> forms,
    PKey (*decode)(const std::vector<unsigned char>&, const char*),
    Result<std::string, SigningError> (*sign)(const Key&, std::string_view, std::string_view),
    std::string_view probe_header) {
    auto der = private_key_pkcs8(pem, forms, decode);
    if (!der) return unexpected(SigningError::invalid_key());
    Key key{std::move(*der)};
    if (!sign(key, probe_header, R"({"probe":true})")) {
        return unexpected(SigningError::invalid_key());
    }
    return key;
}

}  // namespace

Result<Es256Key, SigningError> parse_p256_private_key(std::string_view pem) {
    return parse_signing_key<Es256Key>(pem,
                                       {{kSec1Begin, "EC PRIVATE KEY", "type-specific"},
                                        {kPkcs8Begin, "PRIVATE KEY", "PrivateKeyInfo"}},
                                       &decode_p256, &sign_es256_jwt,
                                       R"({"typ":"JWT","alg":"ES256"})");
}

Result<Rs256Key, SigningError> parse_rsa_private_key(std::string_view pem) {
    return parse_signing_key<Rs256Key>(pem,
                                       {{kPkcs1Begin, "RSA PRIVATE KEY", "type-specific"},
                                        {kPkcs8Begin, "PRIVATE KEY", "PrivateKeyInfo"}},
                                       &decode_rsa, &sign_rs256_jwt,
                                       R"({"typ":"JWT","alg":"RS256"})");
}

}  // namespace vorlaquin::netkit
