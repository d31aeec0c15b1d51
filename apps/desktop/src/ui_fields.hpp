// Result fields that several UI commands write alike into their JSON results: the app's store
// (`store`: "apple" or "google") and a localization scope ("markets" or "all") under the key the
// command gives (`scope` in `localize_estimate`, `localizeScope` in `get_optimizer`). Each sets one
// member, appended after those already written.
#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/wire/command_words.hpp"

namespace vorlaquin::desktop {

void serialize_store_field(nlohmann::ordered_json& object, Store store);
void serialize_scope_field(nlohmann::ordered_json& object, std::string_view key,
                           engine::LocalizeScope scope);

}  // namespace vorlaquin::desktop
