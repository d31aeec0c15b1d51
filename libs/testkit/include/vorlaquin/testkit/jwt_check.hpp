// Checking signed tokens the way a server would, with OpenSSL directly, so a client's own signing
// code is not what judges its output.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorlaquin::testkit {

// Base64url (padding optional) decoded; none for characters outside the alphabet.
std::optional<std::string> base64url_decode(std::string_view text);

// The decoded header and claims texts of a compact JWS token.
struct JwtParts {
    std::string header;
    std::string claims;
};
std::optional<JwtParts> jwt_parts(std::string_view token);

// Whether the compact token's ES256 signature (r || s) verifies with the PEM public key.
bool es256_verifies(std::string_view token, std::string_view public_key_pem);

}  // namespace vorlaquin::testkit
