#include "json_text.hpp"

#include <cmath>
#include <limits>

#include "vorlaquin/base/text.hpp"

namespace vorlaquin::store_google::detail {

namespace {

bool is_json_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool ends_literal(char c) {
    return is_json_space(c) || std::string_view("\",:[]{}").find(c) != std::string_view::npos;
}

// Where a string that opens at `pos` (a quotation mark) ends: just after its closing mark, or the
// end of the text.
std::size_t string_end(std::string_view text, std::size_t pos) {
    for (std::size_t i = pos + 1; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == '"') {
            return i + 1;
        }
    }
    return text.size();
}

int nesting_depth(std::string_view text) {
    int depth = 0;
    int deepest = 0;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '"') {
            i = string_end(text, i);
            continue;
        }
        if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
        ++i;
    }
    return deepest;
}

}  // namespace

Extent value_extent(std::string_view text, std::size_t pos) {
    const char first = text[pos];
    if (first == '"') return {string_end(text, pos), 0};
    if (first != '[' && first != '{') {
        std::size_t i = pos;
        while (i < text.size() && !ends_literal(text[i])) ++i;
        return {i, 0};
    }
    int depth = 0;
    int deepest = 0;
    std::size_t i = pos;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            i = string_end(text, i);
            continue;
        }
        if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            if (--depth == 0) return {i + 1, deepest};
        }
        ++i;
    }
    return {text.size(), deepest};
}

std::size_t skip_json_space(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && is_json_space(text[pos])) ++pos;
    return pos;
}

Result<Json, std::string> parse_json_document(std::string_view text) {
    if (nesting_depth(text) > kMaxJsonDepth) return unexpected(std::string(kRecursionLimit));
    return parse_json(text);
}

Result<PrefixValue, std::string> parse_json_prefix(std::string_view text) {
    const std::size_t pos = skip_json_space(text);
    if (pos == text.size()) return unexpected(std::string(kEmptyPayload));
    const Extent extent = value_extent(text, pos);
    if (extent.depth > kMaxJsonDepth) return unexpected(std::string(kRecursionLimit));
    auto value = parse_json(text.substr(pos, extent.end - pos));
    if (!value) return unexpected(std::move(value.error()));
    return PrefixValue{std::move(*value), extent.end};
}

const Json* at_path(const Json& value, std::initializer_list<std::size_t> path) {
    const Json* at = &value;
    for (std::size_t index : path) {
        if (!at->is_array() || index >= at->size()) return nullptr;
        at = &(*at)[index];
    }
    return at;
}

const Json* array_of(const Json* value, std::size_t min_size) {
    if (!value || !value->is_array() || value->size() < min_size) return nullptr;
    return value;
}

std::optional<std::string> text_of(const Json* value) {
    if (!value || !value->is_string()) return std::nullopt;
    const std::string_view trimmed = trim_unicode(value->get_ref<const std::string&>());
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

std::optional<std::uint64_t> count_of(const Json* value) {
    if (!value || !value->is_number()) return std::nullopt;
    if (value->is_number_unsigned()) return value->get<std::uint64_t>();
    if (value->is_number_integer()) {
        const auto v = value->get<std::int64_t>();
        return v < 0 ? 0 : static_cast<std::uint64_t>(v);
    }
    const double d = value->get<double>();
    if (!(d > 0)) return 0;
    if (d >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(d);
}

std::optional<float> float_of(const Json* value) {
    if (!value || !value->is_number()) return std::nullopt;
    return value->get<float>();
}

}  // namespace vorlaquin::store_google::detail
