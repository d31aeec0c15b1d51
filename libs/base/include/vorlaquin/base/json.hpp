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

// How deep arrays and objects may nest in JSON that comes from outside (commands, job payloads,
// stored documents, answers of servers, files). Parsing is iterative, but the readers, copies,
// comparisons and writers of a parsed value recurse once per level: a deeper document would
// exhaust the stack instead of failing.
inline constexpr std::size_t json_max_depth = 256;

// The one refusal of deeper JSON: "JSON nesting is deeper than 256 levels".
std::string json_too_deep_text();

// True when `text` nests arrays and objects more than `json_max_depth` levels deep. A scan of the
// brackets outside strings, without parsing: malformed text is left to the parser to refuse.
bool json_too_deep(std::string_view text);

// Parses JSON text; the error is the parser's message, or `json_too_deep_text()`.
Result<Json, std::string> parse_json(std::string_view text);

// Compact text (no white space), with invalid UTF-8 replaced rather than thrown on.
std::string to_compact_json(const Json& value);

// Member lookups that never throw: absent, null or of another type give nullopt.
std::optional<std::string> json_string(const Json& object, std::string_view key);
std::optional<std::int64_t> json_int(const Json& object, std::string_view key);
std::optional<double> json_number(const Json& object, std::string_view key);
std::optional<bool> json_bool(const Json& object, std::string_view key);

}  // namespace vorlaquin
