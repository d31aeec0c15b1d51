// Linking the user's own app to the connected console account that can serve it: an App Store app
// to the App Store Connect key that sees it, a Google Play app to the Play account whose key holds
// its package (else the first service account that can open the package, which then keeps it).
//
// Blocks the calling thread; the database lock is taken only in the account listing and the link,
// never across a console request.
#pragma once

#include <cstdint>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {

class Engine;

// Links the project to the first account that fits; success says nothing about whether a link was
// made. Nothing happens for a project without a store app id or with an account already. The
// engine calls it through `sync_project_console` (workflow_calls.hpp) unless its configuration
// names another.
ApiStatus link_fitting_console(Engine& engine, const storage::ProjectRow& project);

// Sets the project's console account (and its update time); a missing project is `not_found`.
ApiStatus link_project_console(Engine& engine, std::int64_t project_id, std::int64_t account_id);

}  // namespace vorlaquin::engine
