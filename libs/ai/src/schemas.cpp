#include "vorlaquin/ai/schemas.hpp"

#include <nlohmann/json.hpp>

#include "vorlaquin/rules/listing.hpp"

namespace vorlaquin::ai {

nlohmann::json schema_string() {
    return nlohmann::json{{"type", "string"}};
}

nlohmann::json schema_enum(const std::vector<std::string>& values) {
    return nlohmann::json{{"type", "string"}, {"enum", values}};
}

nlohmann::json schema_array(nlohmann::json items, std::optional<std::uint64_t> min_items,
                            std::optional<std::uint64_t> max_items) {
    nlohmann::json schema{{"type", "array"}, {"items", std::move(items)}};
    if (min_items) schema["minItems"] = *min_items;
    if (max_items) schema["maxItems"] = *max_items;
    return schema;
}

nlohmann::json schema_integer(std::int64_t min, std::int64_t max) {
    return nlohmann::json{{"type", "integer"}, {"minimum", min}, {"maximum", max}};
}

nlohmann::json schema_object(const std::vector<std::pair<std::string, nlohmann::json>>& members) {
    nlohmann::json properties = nlohmann::json::object();
    nlohmann::json required = nlohmann::json::array();
    for (const auto& [name, schema] : members) {
        properties[name] = schema;
        required.push_back(name);
    }
    return nlohmann::json{{"type", "object"},
                          {"properties", std::move(properties)},
                          {"required", std::move(required)},
                          {"additionalProperties", false}};
}

nlohmann::json listing_draft_schema(Store store) {
    using rules::ListingField;
    const std::vector<ListingField> fields =
        store == Store::google
            ? std::vector<ListingField>{ListingField::title, ListingField::short_description}
            : std::vector<ListingField>{ListingField::title, ListingField::subtitle,
                                        ListingField::keywords};
    std::vector<std::pair<std::string, nlohmann::json>> members;
    for (ListingField field : fields) {
        members.emplace_back(std::string(rules::listing_field_wire_name(field)),
                             schema_string_max(rules::field_limit(field)));
    }
    return schema_object(members);
}

}  // namespace vorlaquin::ai
