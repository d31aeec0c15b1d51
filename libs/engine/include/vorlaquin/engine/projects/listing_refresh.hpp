// Bringing a project's stored copy of its app and its listings up to date: the public details
// (store lookup), then the listing texts from the developer console for the user's own app when
// a console read works, else from the public store page, and as a last resort from the lookup.
// Stored listings that changed become a listing change event; a rival's new name or subtitle goes
// to the listing change log.
//
// Blocks the calling job thread; the database lock is taken per step, never across a request.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/rules/listing.hpp"
#include "vorlaquin/storage/change_events.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {

class Engine;
class JobContext;

// The listing comparison and coverage recomputation a refresh asks for. Until the listing tools
// provide the comparison it finds no changes (and says so in the debug log); the coverage is
// recomputed by `refresh_listing_coverage`. Tests replace either.
struct ListingRefreshHooks {
    // Field changes from `before` to `after` over `fields` (all six when none).
    std::function<std::vector<storage::ChangeFieldRow>(
        const rules::Listing& before, const rules::Listing& after,
        const std::optional<std::vector<rules::ListingField>>& fields)>
        field_changes;
    std::function<void(Engine&, const storage::ProjectRow&)> refresh_coverage;
};

ListingRefreshHooks default_listing_refresh_hooks();

// Refreshes the project (nothing for a project without a store app id).
ApiStatus refresh_project_listing(Engine& engine, const storage::ProjectRow& project,
                                  const ListingRefreshHooks& hooks);
ApiStatus refresh_project_listing(Engine& engine, const storage::ProjectRow& project);

// The `refresh_listing` job: "Reading the store listing" at 0 of 1, the console link of an own app
// (its failure fails the job), the refresh with the project read again, 1 of 1, and the project
// announced as changed.
ApiStatus run_refresh_listing(const JobContext& ctx, std::int64_t project_id);

}  // namespace vorlaquin::engine
