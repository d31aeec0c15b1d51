// Parsing one line of JSON text with a nesting limit.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "vorlaquin/base/result.hpp"

namespace vorlaquin::mcp {

inline constexpr int max_json_depth = 128;

// One JSON document; white space around it is allowed, anything else is not. The error says
// what is wrong and where, never quoting the text read.
Result<nlohmann::json, std::string> parse_json_line(std::string_view text);

}  // namespace vorlaquin::mcp
