#include "fast_json.hpp"

#include <array>
#include <cstring>

namespace vorlaquin::store_google::detail {

namespace {

constexpr std::string_view kScriptEnd = "</script";
constexpr std::size_t kFirstCapacity = 64 * 1024;

simdjson::dom::parser& parser_of(JsonSlot slot) {
    thread_local std::array<simdjson::dom::parser, 3> parsers;
    thread_local bool limited = false;
    if (!limited) {
        // The nesting limit is the reader's; capacity grows with the largest document met.
        for (auto& parser : parsers) {
            if (parser.allocate(kFirstCapacity, kMaxJsonDepth) != simdjson::SUCCESS) {
                throw std::bad_alloc();
            }
        }
        limited = true;
    }
    return parsers[static_cast<std::size_t>(slot)];
}

// A document that opens with a number holds nothing but white space after it: a length line
// followed by more text is no document, seen without reading it all.
bool opens_with_number_and_more(std::string_view text) {
    if (text.empty() || !(text[0] == '-' || (text[0] >= '0' && text[0] <= '9'))) return false;
    std::size_t i = 0;
    while (i < text.size() && text[i] != '\0' && std::strchr("0123456789+-.eE", text[i])) ++i;
    i += skip_json_space(text.substr(i));
    // nlohmann ends its input at a NUL byte: what follows one is left to the readers.
    return i < text.size() && text[i] != '\0';
}

simdjson::simdjson_result<simdjson::dom::element> simd_read(std::string_view text,
                                                            std::size_t readable_after,
                                                            JsonSlot slot) {
    const bool padded = readable_after >= simdjson::SIMDJSON_PADDING;
    return parser_of(slot).parse(text.data(), text.size(), !padded);
}

}  // namespace

std::optional<simdjson::dom::element> read_json_document(std::string_view text,
                                                         std::size_t readable_after,
                                                         JsonSlot slot) {
    if (opens_with_number_and_more(text)) return std::nullopt;
    simdjson::dom::element element;
    const auto error = simd_read(text, readable_after, slot).get(element);
    if (!error) return element;
    // Beyond the nesting limit both readers refuse; elsewhere simdjson may refuse what nlohmann
    // reads, so nlohmann decides and simdjson reads nlohmann's own compact text of the value.
    if (error == simdjson::DEPTH_ERROR || !Json::accept(text)) return std::nullopt;
    auto value = parse_json_document(text);
    if (!value) return std::nullopt;
    const std::string compact = to_compact_json(*value);
    if (simd_read(compact, 0, slot).get(element)) return std::nullopt;
    return element;
}

bool is_json_document(std::string_view text, std::size_t readable_after) {
    return read_json_document(text, readable_after, JsonSlot::inner).has_value();
}

Result<std::size_t, std::string> check_json_prefix(std::string_view text) {
    const std::size_t pos = skip_json_space(text);
    if (pos == text.size()) return unexpected(std::string(kEmptyPayload));
    const char first = text[pos];
    if (first == '[' || first == '{') {
        // A page block ends with its script: the last closing bracket before the script's end is
        // where a well-formed value ends. When simdjson accepts the text up to it, bracket
        // counting would stop there too, so the full scan below is needed only for other texts.
        const char* begin = text.data() + pos;
        const std::size_t window = text.size() - pos;
        const void* script_end = memmem(begin, window, kScriptEnd.data(), kScriptEnd.size());
        const std::size_t searched =
            script_end ? static_cast<std::size_t>(static_cast<const char*>(script_end) - begin)
                       : window;
        const void* close = memrchr(begin, first == '[' ? ']' : '}', searched);
        if (close) {
            const std::size_t end =
                static_cast<std::size_t>(static_cast<const char*>(close) - text.data()) + 1;
            simdjson::dom::element element;
            if (!simd_read(text.substr(pos, end - pos), text.size() - end, JsonSlot::inner)
                     .get(element)) {
                return end;
            }
        }
    }
    const Extent extent = value_extent(text, pos);
    if (extent.depth > kMaxJsonDepth) return unexpected(std::string(kRecursionLimit));
    const std::string_view value = text.substr(pos, extent.end - pos);
    simdjson::dom::element element;
    if (!simd_read(value, text.size() - extent.end, JsonSlot::inner).get(element)) {
        return extent.end;
    }
    auto parsed = parse_json(value);
    if (!parsed) return unexpected(std::move(parsed.error()));
    return extent.end;
}

Json build_checked_json(std::string_view text, std::size_t readable_after) {
    if (!netkit::may_hold_negative_zero(text)) {
        if (auto element = read_json_document(text, readable_after, JsonSlot::tree)) {
            return netkit::simd_to_json(*element);
        }
    }
    return parse_json(text).value_or(Json());
}

}  // namespace vorlaquin::store_google::detail
