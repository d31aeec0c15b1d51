// Small shapers of the app's JSON for an agent, next to `pick_fields` and the job readers of
// jobs.hpp. They read their input loosely and never fail.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace vorlaquin::mcp {

// An owned (source member, output member) table, handed to `pick_fields` as its FieldTable.
using FieldMap = std::vector<std::pair<std::string_view, std::string_view>>;

// Of an array of n elements keeps those at index i with (n - 1 - i) mod 7 = 0 (every 7th counting
// back from the last, which is always kept); any other value stays as it is.
void weekly_points(nlohmann::json& value);
// A JSON number taken as a double and rounded to one decimal (halves away from zero), written as a
// floating-point number; null when it is not a number or the result is not finite.
nlohmann::json round1(const nlohmann::json& number);

}  // namespace vorlaquin::mcp
