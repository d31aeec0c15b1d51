// Reading store JSON defensively: documents with a nesting limit, a value at the start of a longer
// text, and lookups by position that never throw. Private to the library.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/result.hpp"

namespace vorlaquin::store_google::detail {

// Deeper nesting than this is not read (a hostile page must not exhaust the stack or memory).
inline constexpr int kMaxJsonDepth = 128;

inline constexpr std::string_view kRecursionLimit = "recursion limit exceeded";
inline constexpr std::string_view kEmptyPayload = "empty payload";

// The offset of the first byte of `text` that is not JSON white space.
std::size_t skip_json_space(std::string_view text);

struct Extent {
    std::size_t end = 0;
    int depth = 0;  // the deepest nesting met
};
// The extent of the value that starts at `pos` (not white space), found by bracket counting
// outside strings, so a malformed value is handed whole to the reader, which reports it.
Extent value_extent(std::string_view text, std::size_t pos);

// One JSON document; only JSON white space may follow the value. The error is the reader's text.
Result<Json, std::string> parse_json_document(std::string_view text);

struct PrefixValue {
    Json value;
    std::size_t end = 0;  // the offset just after the value in the text
};
// One JSON value at the start of `text` (JSON white space before it skipped); whatever follows it
// is not read, but a number or a literal must be followed by white space, a quotation mark or one
// of ",:[]{}". The error is "empty payload" when only white space is left, else the reader's text.
Result<PrefixValue, std::string> parse_json_prefix(std::string_view text);

// The checks of the two readers above without building a tree (simdjson, fast_json.hpp), and the
// tree of a text that passed one. is_json_document reads whether parse_json_document would give a
// value; `readable_after` is how many bytes past the text's end belong to the same buffer.
// check_json_prefix gives the offset just after the value, or parse_json_prefix's error text.
bool is_json_document(std::string_view text, std::size_t readable_after = 0);
Result<std::size_t, std::string> check_json_prefix(std::string_view text);
Json build_checked_json(std::string_view text, std::size_t readable_after = 0);

// The element at a path of array positions, or null when any step is missing or not an array.
const Json* at_path(const Json& value, std::initializer_list<std::size_t> path);
// An array with more than `min_size - 1` elements, or null.
const Json* array_of(const Json* value, std::size_t min_size = 0);
// A text trimmed of Unicode white space; none when absent, not text or empty after trimming.
std::optional<std::string> text_of(const Json* value);
// A number as an unsigned count: fractions cut off, negative values 0, too large values the
// maximum; none when absent or not a number.
std::optional<std::uint64_t> count_of(const Json* value);
std::optional<float> float_of(const Json* value);

}  // namespace vorlaquin::store_google::detail
