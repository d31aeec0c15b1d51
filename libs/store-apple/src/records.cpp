#include "records.hpp"

namespace vorlaquin::store_apple::detail {

std::string describe(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "integer `" + v.dump() + "`";
        case Json::value_t::number_float:
            return "floating point `" + v.dump() + "`";
        case Json::value_t::string:
            return "string " + v.dump();
        case Json::value_t::array:
            return "sequence";
        case Json::value_t::object:
            return "map";
        default:
            return "value";
    }
}

std::string invalid_type(const Json& value, std::string_view expected) {
    return "invalid type: " + describe(value) + ", expected " + std::string(expected);
}

Result<Record, std::string> Record::of(const Json& value, std::span<const std::string_view> fields,
                                       std::string_view what) {
    if (!value.is_object() && !value.is_array()) {
        return unexpected(invalid_type(value, what));
    }
    if (value.is_array() && value.size() > fields.size()) {
        return unexpected("invalid length " + std::to_string(value.size()) + ", expected " +
                          std::string(what) + " with " + std::to_string(fields.size()) +
                          " elements");
    }
    Record r;
    r.value_ = &value;
    r.fields_ = fields;
    return r;
}

const Json* Record::get(std::string_view name) const {
    if (value_->is_object()) {
        auto it = value_->find(name);
        return it == value_->end() ? nullptr : &*it;
    }
    for (std::size_t i = 0; i < fields_.size() && i < value_->size(); ++i) {
        if (fields_[i] == name) return &(*value_)[i];
    }
    return nullptr;
}

Result<std::optional<std::string>, std::string> opt_string(const Json* v) {
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_string()) return unexpected(invalid_type(*v, "a string"));
    return v->get<std::string>();
}

Result<std::optional<std::uint64_t>, std::string> opt_u64(const Json* v) {
    if (!v || v->is_null()) return std::nullopt;
    if (v->is_number_unsigned()) return v->get<std::uint64_t>();
    if (v->is_number_integer()) {
        return unexpected("invalid value: integer `" + v->dump() + "`, expected u64");
    }
    return unexpected(invalid_type(*v, "u64"));
}

Result<std::optional<float>, std::string> opt_f32(const Json* v) {
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_number()) return unexpected(invalid_type(*v, "f32"));
    return static_cast<float>(v->get<double>());
}

Result<std::vector<std::string>, std::string> string_list(const Json* v, bool null_ok) {
    std::vector<std::string> out;
    if (!v || (null_ok && v->is_null())) return out;
    if (!v->is_array()) return unexpected(invalid_type(*v, "a sequence"));
    for (const auto& item : *v) {
        if (!item.is_string()) return unexpected(invalid_type(item, "a string"));
        out.push_back(item.get<std::string>());
    }
    return out;
}

bool repeated_at(const std::vector<netkit::RepeatedMember>& repeated,
                 std::initializer_list<std::string_view> pattern, std::string* key) {
    for (const auto& r : repeated) {
        if (r.path.size() != pattern.size()) continue;
        bool match = true;
        std::size_t i = 0;
        for (auto step : pattern) {
            match = match && (step == "*" || step == r.path[i]);
            ++i;
        }
        if (match) {
            if (key) *key = r.key;
            return true;
        }
    }
    return false;
}

}  // namespace vorlaquin::store_apple::detail
