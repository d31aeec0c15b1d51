// The application/x-www-form-urlencoded byte serializer of the WHATWG URL standard: ASCII letters,
// digits and "*-._" stay, a space becomes "+", every other byte "%XX" with upper-case hex digits.
// Query pairs of every RequestSpec are written with it, and so are form bodies (the Play batch
// RPC).
#pragma once

#include <string>
#include <string_view>

namespace vorlaquin::netkit {

void append_form_encoded(std::string& out, std::string_view text);
std::string form_encode(std::string_view text);

}  // namespace vorlaquin::netkit
