// Taking an absolute URL apart with libcurl's URL parser, for code that reads links users paste
// (store links): any scheme is accepted; the parts come back as written, not percent-decoded.
// Pure; safe on any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vorlaquin/base/result.hpp"

namespace vorlaquin::netkit {

struct UrlParts {
    std::string scheme;
    std::optional<std::string> host;
    std::string path;   // "/" at least for hierarchical URLs; empty when the URL has none
    std::string query;  // after "?", without the fragment; empty when absent
};

// The parts of an absolute URL, or the parser's reason ("Bad scheme", "Malformed input to a URL
// function", ...).
Result<UrlParts, std::string> parse_url(std::string_view text);

// The pairs of a URL query (the text after "?", without the fragment) in order: split at "&",
// empty pieces skipped, each split at its first "=" (no "=": an empty value), key and value
// form-decoded ("+" is a space, "%XX" a byte, a lone "%" stays).
std::vector<std::pair<std::string, std::string>> query_pairs(std::string_view query);

}  // namespace vorlaquin::netkit
