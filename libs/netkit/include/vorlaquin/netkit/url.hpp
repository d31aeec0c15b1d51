// The parts of an absolute URL as libcurl's URL parser reads it, for code that inspects the links
// users paste (store links, app references). Any scheme is accepted; dot segments of the path are
// resolved as a browser would. Pure, safe on any thread.
#pragma once

#include <string>
#include <string_view>

#include "vorlaquin/base/result.hpp"

namespace vorlaquin::netkit {

// A part the URL lacks is empty. Nothing is percent-decoded.
struct UrlParts {
    std::string scheme;
    std::string host;
    std::string path;
    std::string query;  // without the "?"
    friend bool operator==(const UrlParts&, const UrlParts&) = default;
};

// Fails with the parser's reason text, for example "Bad scheme" for text without one.
Result<UrlParts, std::string> parse_url_parts(std::string_view text);

}  // namespace vorlaquin::netkit
