// Reading what commands name by text: an id that may be left out, and (stores/app_ref.hpp) an app
// as the user typed or pasted it. Pure functions, safe on any thread; every failure is
// `invalid_input` without action or details.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/stores/app_ref.hpp"

namespace vorlaquin::engine {

// None for an absent text or one of white space alone; any other text goes through `parse_id`.
ApiResult<std::optional<std::int64_t>> parse_optional_id(std::string_view kind,
                                                         const std::optional<std::string>& text);

}  // namespace vorlaquin::engine
