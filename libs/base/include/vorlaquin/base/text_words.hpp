// Splitting outside text into its words at Unicode white space. Pure; defined in text.cpp.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorlaquin {

// The words between runs of Unicode white space, in order; none for a blank text.
std::vector<std::string> split_unicode_whitespace(std::string_view text);

}  // namespace vorlaquin
