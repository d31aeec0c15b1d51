// Reading back the JWS compact tokens the clients sign, as a server would: the decoded parts and
// a signature check against a public key in PEM (OpenSSL underneath).
#pragma once

#include <string>
#include <string_view>

namespace vorlaquin::testkit {

// Base64url with or without padding; undefined for text of another alphabet.
std::string base64url_decode(std::string_view text);

// The decoded header (0) or claims (1) JSON text of a compact token.
std::string jwt_part(std::string_view token, int index);

enum class JwtAlg { ES256, RS256 };

// Whether the token's signature over its first two parts verifies with `public_pem`.
bool jwt_verifies(std::string_view token, std::string_view public_pem, JwtAlg alg);

}  // namespace vorlaquin::testkit
