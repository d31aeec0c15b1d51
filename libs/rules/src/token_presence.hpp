// Presence of one token in a token index, the two ways the listing rules need it. Tokens in a
// script written without spaces are found as substrings of the joined text in both.
#pragma once

#include <string_view>

#include "vorlaquin/rules/text_fold.hpp"

namespace vorlaquin::rules {

// An equal token (coverage and term containment: no variants, no elisions).
bool holds_exact(const TextIndex& index, std::string_view token);
// A token that token_matches (forgiving word matching).
bool holds_matching(const TextIndex& index, std::string_view token);

}  // namespace vorlaquin::rules
