// Builders of the JSON Schemas that AI answers are requested with. nlohmann's `json` keeps object
// members sorted by name, so a serialized schema lists "additionalProperties", "properties",
// "required", "type" in that order. Pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/ai/answers.hpp"  // schema_string_max
#include "vorlaquin/base/store.hpp"

namespace vorlaquin::ai {

// {"type": "string"}
nlohmann::json schema_string();
// {"type": "string", "enum": [...]} with the texts in the given order.
nlohmann::json schema_enum(const std::vector<std::string>& values);
// {"type": "array", "items": ...} with "minItems"/"maxItems" only when given.
nlohmann::json schema_array(nlohmann::json items, std::optional<std::uint64_t> min_items = {},
                            std::optional<std::uint64_t> max_items = {});
// {"type": "integer", "minimum": min, "maximum": max}
nlohmann::json schema_integer(std::int64_t min, std::int64_t max);
// An object with exactly these properties, all required (in the given order), nothing else.
nlohmann::json schema_object(const std::vector<std::pair<std::string, nlohmann::json>>& members);
// The store's search-relevant listing fields, each a string within its limit: App Store title,
// subtitle, keywords; Google Play title, short_description.
nlohmann::json listing_draft_schema(Store store);

}  // namespace vorlaquin::ai
