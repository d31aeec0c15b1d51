// Two small scans of outside text that several libraries share: white-space runs made single
// spaces, and the syntax of a plain decimal number. Pure; defined in text.cpp.
#pragma once

#include <string>
#include <string_view>

namespace vorlaquin {

// Runs of Unicode white space become one space (U+0020); both ends are trimmed.
std::string collapse_unicode_whitespace(std::string_view text);

// An optional sign, digits with an optional fraction (at least one digit in all) and an optional
// exponent, nothing else: rules out what strtod would also take (inf, nan, hex, leading space).
bool is_decimal_number(std::string_view text);

}  // namespace vorlaquin
