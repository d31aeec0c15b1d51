// Small UTF-8 helpers that several libraries share: Unicode white-space trimming, character counts,
// cuts by character and full lower-casing. Heavier text work (folding, normalisation, matching)
// lives in rules.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorlaquin {

// The Unicode White_Space property.
bool is_unicode_whitespace(char32_t c);

// Decodes the code point at `pos` and advances past it. Invalid or truncated sequences decode as
// U+FFFD and advance one byte.
char32_t decode_utf8(std::string_view s, std::size_t& pos);
void append_utf8(std::string& out, char32_t c);
bool is_valid_utf8(std::string_view s);

// Removes Unicode white space at both ends.
std::string_view trim_unicode(std::string_view s);
// Removes ASCII white space (space, \t, \n, \v, \f, \r) at both ends.
std::string_view trim_ascii(std::string_view s);

// Number of Unicode characters (code points).
std::size_t char_count(std::string_view s);
// The first `max_chars` characters of `s` (all of it when shorter).
std::string_view truncate_chars(std::string_view s, std::size_t max_chars);

std::string ascii_lower(std::string_view s);
// Full Unicode lower-case mapping (root locale, ICU); unlike folding, accents, marks, punctuation
// and spacing stay as they are. Pure ASCII takes a fast path.
std::string unicode_lower(std::string_view text);
// The value of one hex digit (either case), or -1 for any other character.
int hex_digit_value(char c);
bool iequals_ascii(std::string_view a, std::string_view b);

}  // namespace vorlaquin
