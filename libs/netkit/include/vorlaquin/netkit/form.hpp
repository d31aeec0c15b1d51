// The application/x-www-form-urlencoded byte serializer of the WHATWG URL standard: ASCII letters,
// digits and "*-._" stay, a space becomes "+", every other byte "%XX" with upper-case hex digits.
// Query pairs of every RequestSpec are written with it, and so are form bodies (the Play batch
// RPC). The decoder reads such text back, as links that users paste are read.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorlaquin::netkit {

void append_form_encoded(std::string& out, std::string_view text);
std::string form_encode(std::string_view text);

// The form-urlencoded parser's decoding: "+" is a space, "%XX" (either hex case) one byte, and a
// "%" not followed by two hex digits stays as it is. The bytes are not checked to be UTF-8.
std::string form_decode(std::string_view text);

// The name-value pairs of form-encoded text (a URL query): split at "&", empty pieces skipped,
// each piece split at its first "=" (none: an empty value), both sides decoded. In text order.
std::vector<std::pair<std::string, std::string>> form_decode_pairs(std::string_view text);

}  // namespace vorlaquin::netkit
