// The argument kinds of the UI commands: how one argument is read from the call's JSON object,
// normalised and refused. Every refusal is `invalid_input` with a message that begins with the
// argument's wire name in double quotes:
//     "projectId" is required              (absent, JSON null, or blank where trimmed)
//     "projectId": invalid type: integer `42`, expected a string
//     "projectId" is longer than 64 characters
//     "projectId" is not a valid id
//     "market" must be a two-letter country code
//     "content" is too large
// The text readers `required_string_arg` and `bounded_string_arg` are in command_args.hpp. A
// value is passed as a pointer: null when the key is missing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/ai/ai_calls.hpp"
#include "vorlaquin/engine/api_error.hpp"

namespace vorlaquin::desktop {

inline constexpr std::size_t id_max_chars = 64;

// A string, trimmed, of 1 to 64 characters, each an ASCII letter or digit, '-', '.' or '_'.
engine::ApiResult<std::string> required_id_arg(std::string_view name, const nlohmann::json* value);

// A string, trimmed, of exactly two ASCII letters; given in lower case.
engine::ApiResult<std::string> required_country_arg(std::string_view name,
                                                    const nlohmann::json* value);

// Any string of at most `max_bytes` bytes, unchanged.
engine::ApiResult<std::string> size_limited_string_arg(std::string_view name,
                                                       const nlohmann::json* value,
                                                       std::size_t max_bytes);

// An array of strings (it may be empty).
engine::ApiResult<std::vector<std::string>> required_string_list_arg(std::string_view name,
                                                                     const nlohmann::json* value);

// true or false. An absent flag is the caller's to skip; given absent here it is refused as
// required.
engine::ApiResult<bool> required_bool_arg(std::string_view name, const nlohmann::json* value);

// A whole JSON number from 0 to 4294967295.
engine::ApiResult<std::uint32_t> required_u32_arg(std::string_view name,
                                                  const nlohmann::json* value);

// "apple" or "google".
engine::ApiResult<Store> required_store_arg(std::string_view name, const nlohmann::json* value);

// The `query` of `ai_calls`: an object with the optional members `provider`, `task`,
// `projectId`, `failed`, `days` and `limit`; unknown members are skipped.
engine::ApiResult<engine::AiCallsQuery> read_ai_calls_query(std::string_view name,
                                                            const nlohmann::json& value);

// One word of `words`, matched exactly (the word-list rule of command members); the reader's
// unknown-variant text otherwise.
engine::ApiResult<std::string> required_word_arg(std::string_view name, const nlohmann::json* value,
                                                 std::span<const std::string_view> words);

// A JSON object standing for the record `type_name` (its members are read by the command's body).
engine::ApiStatus required_record_arg(std::string_view name, const nlohmann::json* value,
                                      std::string_view type_name);

}  // namespace vorlaquin::desktop
