// ES256 signing keys (ECDSA P-256 with SHA-256) and RS256 signing keys (RSA, PKCS#1 v1.5 with
// SHA-256) read from PEM, and JWS compact tokens signed with them (OpenSSL 3 underneath). Pure and
// re-entrant; a key is immutable and may be shared.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/base/result.hpp"
#include "vorlaquin/netkit/net_error.hpp"

namespace vorlaquin::netkit {

// A P-256 private key held as its PKCS#8 PrivateKeyInfo DER document.
struct Es256Key {
    std::vector<unsigned char> pkcs8_der;
};

// Reads an "EC PRIVATE KEY" (SEC1) block, looked for first, or else a "PRIVATE KEY" (PKCS#8)
// block, of a P-256 key, and proves it signs a probe token. Any failure is InvalidKey.
Result<Es256Key, SigningError> parse_p256_private_key(std::string_view pem);

// The JWS compact form: base64url(header) "." base64url(claims) "." base64url(r || s), with the
// 64-byte fixed-size ES256 signature. The JSON texts are used exactly as given.
Result<std::string, SigningError> sign_es256_jwt(const Es256Key& key, std::string_view header_json,
                                                 std::string_view claims_json);

// An RSA private key held as its PKCS#8 PrivateKeyInfo DER document.
struct Rs256Key {
    std::vector<unsigned char> pkcs8_der;
};

// Reads an "RSA PRIVATE KEY" (PKCS#1) block, looked for first, or else a "PRIVATE KEY" (PKCS#8)
// block, of an RSA key, and proves it signs a probe token. Any failure (an EC key included) is
// InvalidKey.
Result<Rs256Key, SigningError> parse_rsa_private_key(std::string_view pem);

// The JWS compact form with an RSASSA-PKCS1-v1_5 SHA-256 signature. The JSON texts are used
// exactly as given.
Result<std::string, SigningError> sign_rs256_jwt(const Rs256Key& key, std::string_view header_json,
                                                 std::string_view claims_json);

// Base64url without padding (RFC 4648 section 5).
std::string base64url_encode(std::string_view bytes);
// Standard base64 (RFC 4648 alphabet) with "=" padding.
std::string base64_encode(std::string_view bytes);

}  // namespace vorlaquin::netkit
