// The developer-console queries: `next_version` (the editable App Store version of a project and
// the version number to use next) and `console_apps` (the apps of the connected console accounts
// of one store).
//
// Blocking: console requests run on the calling thread without any engine lock; the project row
// is read under the database lock alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/api_error.hpp"

namespace vorlaquin::engine {

class Engine;

struct NextVersion {
    std::optional<std::string> editable;  // the editable App Store version's string
    std::string suggested;                // empty for a Google Play project
    friend bool operator==(const NextVersion&, const NextVersion&) = default;
};

// A Google Play project gives no editable version and an empty suggestion without contacting any
// console. An App Store project needs its console account (console_not_connected otherwise);
// console failures come back through asc_error_to_api.
ApiResult<NextVersion> next_version(Engine& engine, std::string_view project_id);

// The apps of the store's connected console accounts. The account-wide app collection is not
// part of the engine yet: after installing the generic words it answers unsupported
// "console_apps is not available yet".
ApiStatus console_apps(Engine& engine, Store store);

}  // namespace vorlaquin::engine
