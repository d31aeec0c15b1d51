// Reading what commands name by text: an id that may be left out, and an app as the user typed or
// pasted it (a store id, a package name or a store link). Pure functions, safe on any thread; every
// failure is `invalid_input` without action or details.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/api_error.hpp"

namespace vorlaquin::engine {

// None for an absent text or one of white space alone; any other text goes through `parse_id`.
ApiResult<std::optional<std::int64_t>> parse_optional_id(std::string_view kind,
                                                         const std::optional<std::string>& text);

// One app of one store.
struct AppRef {
    // App Store: the numeric id as written (leading zeros kept); Google Play: the package name.
    std::string id;
    // The market hint of a link: the App Store's two-letter first path segment or Google Play's
    // `gl` value, lower-cased and not checked against the catalogue. None for bare ids.
    std::optional<std::string> country;
    friend bool operator==(const AppRef&, const AppRef&) = default;
};

// Google Play: a package name, else a Play link; failing both, "not a Google Play app URL: {text}".
// App Store: digits, else an App Store web link with an `id<digits>` path segment or a numeric `id`
// query value; failing that, "invalid input: '{trimmed}': {reason}".
ApiResult<AppRef> parse_app_ref(Store store, std::string_view text);

}  // namespace vorlaquin::engine
