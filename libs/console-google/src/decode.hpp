// Strict readers of the Play API's records, with the messages of a typed JSON decoder
// ("missing field `id`", "invalid type: integer `5`, expected a string"). Private to the client.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/result.hpp"

namespace vorlaquin::console_google::detail {

// "string \"x\"", "integer `5`", "map", "sequence", "null", ...
std::string json_kind(const Json& value);

// The value must be an object: else "invalid type: {kind}, expected struct {name}".
Result<void, std::string> expect_record(const Json& value, std::string_view name);

// Missing or null: nullopt; a string: its text; anything else a type error.
Result<std::optional<std::string>, std::string> optional_text(const Json& object,
                                                              std::string_view key);
// A string member that must be there: else "missing field `{key}`" or a type error.
Result<std::string, std::string> required_text(const Json& object, std::string_view key);

// A decimal integer with an optional leading "+" or "-" that fits 64 bits; else nullopt.
std::optional<std::int64_t> signed_decimal(std::string_view text);
// A JSON integer that fits a signed 64-bit integer, or a signed_decimal string; else nullopt.
std::optional<std::int64_t> integer_or_decimal_text(const Json& value);

}  // namespace vorlaquin::console_google::detail
