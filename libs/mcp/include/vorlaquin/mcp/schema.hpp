// The builders of the tools' input schemas. Each returns one JSON Schema fragment holding exactly
// the keys it documents; objects serialize with their keys in ascending byte order, so the order in
// which a builder inserts them never shows. The builders are pure and never fail.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace vorlaquin::mcp {

// One (property name, schema fragment) pair of an object schema, in declaration order.
using SchemaProperty = std::pair<std::string, nlohmann::json>;

// {"type": "string", "enum": values (in order), "description"}.
nlohmann::json enum_schema(const std::vector<std::string_view>& values,
                           std::string_view description);
// {"type": "string", "description", "minLength": 1, "maxLength": 64}.
nlohmann::json id_schema(std::string_view description);
// {"type": "string", "description", "minLength": min, "maxLength": max}; both bounds always.
nlohmann::json text_schema(std::string_view description, std::uint64_t min, std::uint64_t max);
// {"type": "integer", "description", "minimum", "maximum"}.
nlohmann::json integer_schema(std::string_view description, std::int64_t minimum,
                              std::uint64_t maximum);
// {"type": "boolean", "description"}.
nlohmann::json boolean_schema(std::string_view description);
// A two-letter market code, with its one fixed description.
nlohmann::json market_schema();
// A listing locale such as "en-US".
nlohmann::json locale_schema(std::string_view description);
// A "#rrggbb" colour.
nlohmann::json color_schema(std::string_view description);
// {"type": "array", "items", "description", "minItems", "maxItems"}.
nlohmann::json array_schema(nlohmann::json items, std::string_view description,
                            std::uint64_t min_items, std::uint64_t max_items);
// {"type": "object", "properties", "additionalProperties": false} and "required" (in the given
// order) when `required` is not empty. A later property of an equal name replaces the earlier one.
nlohmann::json object_schema(std::vector<SchemaProperty> properties,
                             const std::vector<std::string_view>& required);
// The listing fields of one locale (required `locale`).
nlohmann::json listing_fields_schema();
// One price of a product, optionally per country; this object schema carries a description.
nlohmann::json price_item_schema(std::string_view description, bool with_country);

// The ids of the AI providers an agent may name, in their fixed order.
const std::vector<std::string_view>& agent_ai_provider_ids();

}  // namespace vorlaquin::mcp
