// The one cleaning of provider text before it is stored or shown: error details, HTTP error
// bodies, problem lists and answers kept in the call log.
//
// Budgets: 800 characters for error details, 2000 for details and 20000 for answers kept in the
// call log. Pure; the patterns are compiled once, on first use, and shared by every thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorlaquin::ai {

inline constexpr std::size_t kDetailChars = 800;
inline constexpr std::size_t kLoggedDetailChars = 2000;
inline constexpr std::size_t kLoggedAnswerChars = 20000;

// Trims Unicode white space at both ends, replaces API keys, bearer tokens, JSON Web Tokens and
// credentials written as a name and a value by "[redacted]" (a name, its quotes and separator
// stay), then keeps the first `max_chars` characters + "…" when more remain.
std::string redact(std::string_view text, std::size_t max_chars);

}  // namespace vorlaquin::ai
