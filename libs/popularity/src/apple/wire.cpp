#include "wire.hpp"

namespace vorlaquin::popularity::strict {

std::string_view kind_name(const Json& value) {
    switch (value.type()) {
        case Json::value_t::string:
            return "string";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "integer";
        case Json::value_t::number_float:
            return "floating point";
        case Json::value_t::boolean:
            return "boolean";
        case Json::value_t::null:
            return "null";
        case Json::value_t::object:
            return "map";
        default:
            return "sequence";
    }
}

std::string invalid_type(const Json& value, std::string_view expected) {
    return "invalid type: " + std::string(kind_name(value)) + ", expected " + std::string(expected);
}

ReadResult expect_struct(const Json& value, std::string_view record) {
    if (value.is_object()) return {};
    return unexpected(invalid_type(value, "struct " + std::string(record)));
}

const Json* member(const Json& object, std::string_view key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

const Json* optional_member(const Json& object, std::string_view key) {
    const Json* found = member(object, key);
    return found && !found->is_null() ? found : nullptr;
}

Result<const Json*, std::string> required_member(const Json& object, std::string_view key) {
    if (const Json* found = member(object, key)) return found;
    return unexpected("missing field `" + std::string(key) + "`");
}

Result<std::uint64_t, std::string> read_u64(const Json& value) {
    if (value.is_number_unsigned()) return value.get<std::uint64_t>();
    if (value.is_number_integer()) {
        return unexpected("invalid value: integer `" + std::to_string(value.get<std::int64_t>()) +
                          "`, expected u64");
    }
    return unexpected(invalid_type(value, "u64"));
}

Result<std::string, std::string> read_text(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    return unexpected(invalid_type(value, "a string"));
}

Result<double, std::string> read_f64(const Json& value) {
    if (value.is_number()) return value.get<double>();
    return unexpected(invalid_type(value, "f64"));
}

}  // namespace vorlaquin::popularity::strict

namespace vorlaquin::popularity {

PopularityError ads_response_error(std::string_view detail) {
    return PopularityError::unexpected_response("Apple Ads response: " + std::string(detail));
}

Json campaign_query_body(const std::string& app_id, std::uint64_t offset, std::uint32_t page_size) {
    return {
        {"filters",
         Json::array(
             {{{"field", "promotedObjectType"}, {"operator", "EQUALS"}, {"value", "APPSTORE_APP"}},
              {{"field", "promotedObjectId"}, {"operator", "EQUALS"}, {"value", app_id}}})},
        {"pagination", {{"fetchTotalCount", true}, {"offset", offset}, {"pageSize", page_size}}}};
}

std::string ascii_upper_letters(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

}  // namespace vorlaquin::popularity
