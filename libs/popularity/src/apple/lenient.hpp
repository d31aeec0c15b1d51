// Lenient reading of the generic Apple Ads responses (account, campaign list, reports, creation
// answers): numbers may come as JSON numbers or as text holding one, and counts and ids are cut to
// whole unsigned 64-bit values. Pure functions of their arguments.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "vorlaquin/base/json.hpp"

namespace vorlaquin::popularity {

// A decimal floating-point number written as text, trimmed of Unicode white space: an optional
// sign, digits with an optional fraction (at least one digit) and an optional exponent, or one of
// inf, infinity and nan in any letter case. Nothing for other text.
std::optional<double> parse_lenient_number(std::string_view text);

// A JSON number of any kind as a double, or text that parse_lenient_number reads; nothing for
// every other value (null, boolean, array, object) and for a null pointer (an absent member).
std::optional<double> lenient_number(const Json* value);

// The fraction cut off; negative values and NaN give 0, values of 2^64 or more the largest value.
std::uint64_t saturating_u64(double value);

// The member of an object, or nullptr when the value is not an object or lacks it.
const Json* find_member(const Json& object, std::string_view key);

}  // namespace vorlaquin::popularity
