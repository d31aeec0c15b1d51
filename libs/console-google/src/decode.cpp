#include "decode.hpp"

#include <charconv>

namespace vorlaquin::console_google::detail {

std::string json_kind(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
        case Json::value_t::string:
            return "string " + value.dump();
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "integer `" + value.dump() + "`";
        case Json::value_t::number_float:
            return "floating point `" + value.dump() + "`";
        case Json::value_t::array:
            return "sequence";
        default:
            return "map";
    }
}

Result<void, std::string> expect_record(const Json& value, std::string_view name) {
    if (value.is_object()) return {};
    return unexpected("invalid type: " + json_kind(value) + ", expected struct " +
                      std::string(name));
}

Result<std::optional<std::string>, std::string> optional_text(const Json& object,
                                                              std::string_view key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::optional<std::string>{};
    if (!it->is_string())
        return unexpected("invalid type: " + json_kind(*it) + ", expected a string");
    return std::optional<std::string>(it->get<std::string>());
}

Result<std::string, std::string> required_text(const Json& object, std::string_view key) {
    auto it = object.find(key);
    if (it == object.end()) return unexpected("missing field `" + std::string(key) + "`");
    if (!it->is_string())
        return unexpected("invalid type: " + json_kind(*it) + ", expected a string");
    return it->get<std::string>();
}

std::optional<std::int64_t> signed_decimal(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::optional<std::int64_t> integer_or_decimal_text(const Json& value) {
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(v);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_string()) return signed_decimal(value.get_ref<const std::string&>());
    return std::nullopt;
}

}  // namespace vorlaquin::console_google::detail
