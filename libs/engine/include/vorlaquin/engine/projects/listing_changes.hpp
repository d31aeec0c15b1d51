// The rival listing change log: when a refreshed public listing of a competitor project shows a new
// name or subtitle, `log_listing_changes` records each change in `listing_changes`, shows an OS
// notification when alert notifications are on, and announces the project as changed.
// `listing_changes_view` gives the newest changes of all projects with their app names and read
// state, for the alerts view and for agents.
//
// Database steps take the engine's lock for their own work; the notification and the event are
// sent with no lock held. Safe to call from any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/rules/listing.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {

class Engine;

// Called after the new listing was stored. Records nothing for a project that is not a competitor
// or had no listing stored before; a removed text is not a change. Storage and settings failures
// are returned (rows already written stay).
ApiStatus log_listing_changes(Engine& engine, const storage::ProjectRow& project,
                              const std::optional<rules::Listing>& before,
                              const rules::Listing& after);

struct ListingChangeView {
    std::string id;
    std::string project_id;
    std::string app_name;  // empty when no project has the id
    std::string locale;
    std::string field;  // "title" or "subtitle"
    std::optional<std::string> from;
    std::optional<std::string> to;
    std::string at;  // RFC 3339
    bool read = false;

    friend bool operator==(const ListingChangeView&, const ListingChangeView&) = default;
};

// The wire form: id, projectId, appName, locale, field, from, to, at, read (absent values null).
nlohmann::ordered_json listing_change_json(const ListingChangeView& change);

// The 50 newest changes of every project, newest first, read under one hold of the lock.
ApiResult<std::vector<ListingChangeView>> listing_changes_view(Engine& engine);

}  // namespace vorlaquin::engine
