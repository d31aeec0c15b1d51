// What a user may give for an app of one store: a bare id (App Store digits, Google Play package
// name) or a store link, read into the app id and the country the link names. Used when a project
// is added or an app idea is linked, and when the stores are searched with a pasted link.
//
// Pure functions: no database, no network, no state. Every refusal is `invalid_input` without
// action or details.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/api_error.hpp"

namespace vorlaquin::engine {

struct AppRef {
    // App Store: the numeric id as decimal digits (leading zeros kept). Google Play: the package
    // name, letter case unchanged.
    std::string id;
    // App Store: a two-letter first path segment, lower-cased. Google Play: the link's `gl` value,
    // ASCII lower-cased. None for bare ids and package names.
    std::optional<std::string> country;
    friend bool operator==(const AppRef&, const AppRef&) = default;
};

// Google Play: a package name, else a Play link ("not a Google Play app URL: {text}").
// App Store: digits, else a link on the App Store or iTunes web host with an "id{digits}" path
// segment or a numeric `id` query value ("invalid input: '{trimmed}': " followed by the URL
// parser's reason, "not an App Store link" or "no app id in link").
ApiResult<AppRef> parse_app_ref(Store store, std::string_view text);

}  // namespace vorlaquin::engine
