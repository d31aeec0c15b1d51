#include "vorlaquin/mcp/schema.hpp"

#include <nlohmann/json.hpp>

namespace vorlaquin::mcp {

using Json = nlohmann::json;

Json enum_schema(const std::vector<std::string_view>& values, std::string_view description) {
    Json values_json = Json::array();
    for (const std::string_view value : values) values_json.push_back(value);
    return Json{{"type", "string"}, {"enum", std::move(values_json)}, {"description", description}};
}

Json id_schema(std::string_view description) {
    return text_schema(description, 1, 64);
}

Json text_schema(std::string_view description, std::uint64_t min, std::uint64_t max) {
    return Json{
        {"type", "string"}, {"description", description}, {"minLength", min}, {"maxLength", max}};
}

Json integer_schema(std::string_view description, std::int64_t minimum, std::uint64_t maximum) {
    Json schema{{"type", "integer"}, {"description", description}, {"maximum", maximum}};
    // Non-negative bounds are written as unsigned integers, a negative one as a signed integer.
    if (minimum >= 0) {
        schema["minimum"] = static_cast<std::uint64_t>(minimum);
    } else {
        schema["minimum"] = minimum;
    }
    return schema;
}

Json boolean_schema(std::string_view description) {
    return Json{{"type", "boolean"}, {"description", description}};
}

Json market_schema() {
    return Json{{"type", "string"},
                {"pattern", "^[A-Za-z]{2}$"},
                {"description", "Market = ISO 3166-1 alpha-2 country code, e.g. \"us\", \"de\"."}};
}

Json locale_schema(std::string_view description) {
    return Json{{"type", "string"},
                {"pattern", "^[A-Za-z]{2,3}(-[A-Za-z0-9]{2,8})*$"},
                {"description", description}};
}

Json color_schema(std::string_view description) {
    return Json{{"type", "string"}, {"pattern", "^#[0-9a-fA-F]{6}$"}, {"description", description}};
}

Json array_schema(Json items, std::string_view description, std::uint64_t min_items,
                  std::uint64_t max_items) {
    return Json{{"type", "array"},
                {"items", std::move(items)},
                {"description", description},
                {"minItems", min_items},
                {"maxItems", max_items}};
}

Json object_schema(std::vector<SchemaProperty> properties,
                   const std::vector<std::string_view>& required) {
    Json props = Json::object();
    for (auto& [name, fragment] : properties) props[name] = std::move(fragment);
    Json schema{
        {"type", "object"}, {"properties", std::move(props)}, {"additionalProperties", false}};
    if (!required.empty()) {
        Json names = Json::array();
        for (const std::string_view name : required) names.push_back(name);
        schema["required"] = std::move(names);
    }
    return schema;
}

Json listing_fields_schema() {
    return object_schema(
        {
            {"locale", locale_schema("Listing locale, e.g. \"en-US\".")},
            {"title", text_schema("App name / title (Apple 30 chars, Google 30).", 0, 200)},
            {"subtitle", text_schema("Apple subtitle (30 chars).", 0, 200)},
            {"keywords", text_schema("Apple keyword field, comma separated (100 chars).", 0, 400)},
            {"shortDescription", text_schema("Google short description (80 chars).", 0, 400)},
            {"description", text_schema("Full description (4000 chars).", 0, 8000)},
            {"promotionalText", text_schema("Apple promotional text (170 chars).", 0, 800)},
        },
        {"locale"});
}

Json price_item_schema(std::string_view description, bool with_country) {
    std::vector<SchemaProperty> properties{
        {"productId", id_schema("Product id from get_pricing (e.g. sub:123, otp:pro/buy).")},
        {"price", Json{{"type", Json::array({"number", "null"})},
                       {"description", "Local price as a decimal (9.99, 980); null clears it."},
                       {"exclusiveMinimum", 0U}}},
    };
    std::vector<std::string_view> required{"productId", "price"};
    if (with_country) {
        properties.emplace_back("country", market_schema());
        required.emplace_back("country");
    }
    Json schema = object_schema(std::move(properties), required);
    schema["description"] = description;
    return schema;
}

const std::vector<std::string_view>& agent_ai_provider_ids() {
    static const std::vector<std::string_view> ids{
        "claude_code", "codex", "opencode", "ollama", "gemini", "cursor", "grok", "antigravity"};
    return ids;
}

}  // namespace vorlaquin::mcp
