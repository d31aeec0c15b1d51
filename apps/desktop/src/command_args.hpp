// How UI commands read their text arguments and how a refused command is sent back to the page.
//
// A command's argument arrives as the raw JSON value found under its key, or nothing when the key
// is missing; JSON null counts as nothing. Every refusal made here is `invalid_input` with one of
// three wordings, so all commands turn bad input away alike:
//     "path" is required
//     "path": invalid type: integer `5`, expected a string
//     "path" is longer than 4096 characters
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/engine/api_error.hpp"

namespace vorlaquin::desktop {

// The argument as sent: a string is given unchanged (it may be empty); anything else is refused.
engine::ApiResult<std::string> required_string_arg(std::string_view name,
                                                   const nlohmann::json* value);

// As `required_string_arg`, then trimmed of Unicode white space; refused when nothing is left or
// when more than `max_chars` characters (Unicode scalar values) remain.
engine::ApiResult<std::string> bounded_string_arg(std::string_view name,
                                                  const nlohmann::json* value,
                                                  std::size_t max_chars);

// The refusal payload of a UI command: `code` and `message`, plus `action` and `details` only when
// the error has them. Never fails.
nlohmann::ordered_json api_error_to_json(engine::ApiError error);

}  // namespace vorlaquin::desktop
