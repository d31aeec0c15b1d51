// JSON helpers over nlohmann::json. Include this only from .cpp files: public headers use
// <nlohmann/json_fwd.hpp>.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "vorlaquin/base/result.hpp"

namespace vorlaquin {

using Json = nlohmann::json;

// Parses JSON text; the error is the parser's message.
Result<Json, std::string> parse_json(std::string_view text);

// Compact text (no white space), with invalid UTF-8 replaced rather than thrown on.
std::string to_compact_json(const Json& value);

// Member lookups that never throw: absent, null or of another type give nullopt.
std::optional<std::string> json_string(const Json& object, std::string_view key);
std::optional<std::int64_t> json_int(const Json& object, std::string_view key);
std::optional<double> json_number(const Json& object, std::string_view key);
std::optional<bool> json_bool(const Json& object, std::string_view key);

}  // namespace vorlaquin
