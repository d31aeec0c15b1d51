// What a user may give for a Google Play app: a package name, or a link to the app
// (market://details?id=..., https://play.google.com/store/apps/details?id=...&gl=..&hl=..).
// Pure functions, callable from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vorlaquin/base/result.hpp"
#include "vorlaquin/store-google/errors.hpp"

namespace vorlaquin::store_google {

// The scheme and host of the public Google Play web site, used in store links and accepted by
// parse_play_link.
inline constexpr std::string_view kPlayWebHost = "play.google.com";
inline constexpr std::string_view kPlayWebBase = "https://play.google.com";

struct PlayLink {
    std::string id;                 // the package name
    std::optional<std::string> gl;  // the country hint, ASCII lower-cased
    std::optional<std::string> hl;  // the language hint, as written

    friend bool operator==(const PlayLink&, const PlayLink&) = default;
};

// At least two dot-separated parts, none empty, each made only of ASCII letters, digits and "_".
// The text is taken as given: callers trim first.
bool looks_like_package_name(std::string_view text);

// A market://details link or an http(s) link to /store/apps/details on the Play host, whose `id`
// is a package name. Every failure is NotAppUrl carrying the text exactly as passed in.
Result<PlayLink, PlayStoreError> parse_play_link(std::string_view text);

// The first value of `key` in a URL query (the text after "?", without the fragment) read as
// form-encoded pairs ("+" is a space, percent escapes decoded) that is not blank once trimmed,
// trimmed; none when there is no such value.
std::optional<std::string> query_value(std::string_view query, std::string_view key);

}  // namespace vorlaquin::store_google
