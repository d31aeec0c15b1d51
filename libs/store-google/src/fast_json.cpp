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
            const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(close) - text.data()) + 1;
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

Json to_nlohmann(simdjson::dom::element element) {
    using simdjson::dom::element_type;
    switch (element.type()) {
        case element_type::ARRAY: {
            const simdjson::dom::array items = element.get_array().value_unsafe();
            Json::array_t out;
            out.reserve(items.size());
            for (simdjson::dom::element item : items) out.push_back(to_nlohmann(item));
            return Json(std::move(out));
        }
        case element_type::OBJECT: {
            Json out = Json::object();
            auto& members = out.get_ref<Json::object_t&>();
            // As nlohmann reads a repeated name: the last value wins.
            const simdjson::dom::object object = element.get_object().value_unsafe();
            for (simdjson::dom::key_value_pair member : object) {
                members.insert_or_assign(std::string(member.key), to_nlohmann(member.value));
            }
            return out;
        }
        case element_type::STRING:
            return Json(std::string(element.get_string().value_unsafe()));
        case element_type::INT64: {
            const std::int64_t v = element.get_int64().value_unsafe();
            if (v >= 0) return Json(static_cast<std::uint64_t>(v));
            return Json(v);
        }
        case element_type::UINT64:
            return Json(element.get_uint64().value_unsafe());
        case element_type::DOUBLE:
            return Json(element.get_double().value_unsafe());
        case element_type::BOOL:
            return Json(element.get_bool().value_unsafe());
        case element_type::NULL_VALUE:
            return Json(nullptr);
    }
    return Json(nullptr);
}

Json build_checked_json(std::string_view text, std::size_t readable_after) {
    if (auto element = read_json_document(text, readable_after, JsonSlot::tree)) return to_nlohmann(*element);
    return parse_json(text).value_or(Json());
}

}  // namespace vorlaquin::store_google::detail
