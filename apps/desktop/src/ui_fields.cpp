#include "ui_fields.hpp"

#include <nlohmann/json.hpp>

namespace vorlaquin::desktop {

void serialize_store_field(nlohmann::ordered_json& object, Store store) {
    object["store"] = std::string(engine::wire::wire_name(store));
}

void serialize_scope_field(nlohmann::ordered_json& object, std::string_view key,
                           engine::LocalizeScope scope) {
    object[std::string(key)] = std::string(engine::wire::wire_name(scope));
}

}  // namespace vorlaquin::desktop
