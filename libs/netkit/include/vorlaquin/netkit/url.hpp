// Taking an absolute URL apart with libcurl's URL parser, for code that reads links users paste
// (store links): any scheme is accepted; the parts come back as written, not percent-decoded
// (a query is read with `form_decode_pairs`, form.hpp).
// Pure; safe on any thread.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vorlaquin/base/result.hpp"

namespace vorlaquin::netkit {

struct UrlParts {
    std::string scheme;
    std::optional<std::string> host;
    std::string path;           // "/" at least for hierarchical URLs; empty when the URL has none
    std::string query;          // after "?", without the fragment; empty when absent
    bool has_userinfo = false;  // a user name or a password (possibly empty) before the host
};

// The parts of an absolute URL, or the parser's reason ("Bad scheme", "Malformed input to a URL
// function", ...).
Result<UrlParts, std::string> parse_url(std::string_view text);

// `reference` resolved against the absolute URL `base` as a browser resolves a link (a relative
// path, an absolute path, "//host/..." or a whole URL), in the parser's normal form; or the
// parser's reason.
Result<std::string, std::string> resolve_url(std::string_view base, std::string_view reference);

// `text` as one path segment: every byte but the unreserved ASCII letters, digits, "-", ".", "_"
// and "~" becomes "%XX" (capital hex), a "/" included.
std::string encode_path_segment(std::string_view text);

// The base URL (in normal form) with an empty last path segment dropped and `segments` appended,
// each as one encoded segment; its query and fragment are dropped. The parser's reason when the
// base does not parse or has no host to hang a path on.
Result<std::string, std::string> append_path_segments(std::string_view base,
                                                      std::span<const std::string_view> segments);

}  // namespace vorlaquin::netkit
