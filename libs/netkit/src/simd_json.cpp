#include "vorlaquin/netkit/simd_json.hpp"

#include <cstring>

namespace vorlaquin::netkit {

Json simd_to_json(simdjson::dom::element element, bool* repeated) {
    using simdjson::dom::element_type;
    switch (element.type()) {
        case element_type::ARRAY: {
            const simdjson::dom::array items = element.get_array().value_unsafe();
            Json::array_t out;
            out.reserve(items.size());
            for (simdjson::dom::element item : items) out.push_back(simd_to_json(item, repeated));
            return Json(std::move(out));
        }
        case element_type::OBJECT: {
            Json out = Json::object();
            auto& members = out.get_ref<Json::object_t&>();
            const simdjson::dom::object object = element.get_object().value_unsafe();
            for (simdjson::dom::key_value_pair member : object) {
                auto [at, added] = members.insert_or_assign(std::string(member.key),
                                                            simd_to_json(member.value, repeated));
                if (!added && repeated) *repeated = true;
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

bool may_hold_negative_zero(std::string_view text) {
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    // A number opens the text or follows a bracket, a comma, a colon or white space; a -0 met
    // elsewhere (in a text such as a URL) is no number.
    while (const void* found = memmem(at, static_cast<std::size_t>(end - at), "-0", 2)) {
        const char* minus = static_cast<const char*>(found);
        const char* next = minus + 2;
        const bool opens = minus == text.data() || std::strchr("[,: \t\r\n", minus[-1]);
        const bool ends = next == end || *next == '\0' || !std::strchr("0123456789.eE", *next);
        if (opens && ends) return true;
        at = next;
    }
    return false;
}

}  // namespace vorlaquin::netkit
