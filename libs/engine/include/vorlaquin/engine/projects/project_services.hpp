// The project services that commands, job bodies and the later workflows share: the project named
// by an id text, the project that tracks a store app, a project's keyword rows, the title of a
// stored listing, and the field check of a listing publish.
//
// Database steps take the engine's database lock for their own statement only and release it before
// returning; storage failures become ApiErrors through `storage_error_to_api`. Safe to call from
// any thread; nothing here sends an event.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/rules/listing.hpp"
#include "vorlaquin/storage/keywords.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {

class Engine;

// The project named by an id text: `invalid_input` "invalid project id \"{text}\"" for a malformed
// id, `not_found` "project {id} not found" for a missing project.
ApiResult<storage::ProjectRow> resolve_project(Engine& engine, std::string_view project_id);

// The stored project `id`, read under the database lock; a missing project is the storage layer's
// `not_found`. AI jobs load their project with it first.
ApiResult<storage::ProjectRow> load_project(Engine& engine, std::int64_t id);

// The project that tracks this app of this store, or none.
ApiResult<std::optional<storage::ProjectRow>> find_tracking_project(Engine& engine, Store store,
                                                                    std::string_view store_app_id);

// Every keyword row of the project, hidden ones included, in id order; a project without keywords
// (or without a row) gives an empty list.
ApiResult<std::vector<storage::KeywordRow>> load_project_keywords(Engine& engine,
                                                                  std::int64_t project_id);

// The title of a stored listing: none without a listing or without a title.
std::optional<std::string> listing_title(std::optional<rules::Listing> listing);

// The locales and field names of a listing publish, given back unchanged when every field name is
// one of the eleven a publish may name (`first_unknown_listing_field`, exact and case-sensitive) or
// when no field list is given; else `invalid_input` "unknown field '{name}'" for the first unknown
// one. The locales are not examined.
using ListingPublishLists =
    std::pair<std::optional<std::vector<std::string>>, std::optional<std::vector<std::string>>>;
ApiResult<ListingPublishLists> check_listing_fields(std::optional<std::vector<std::string>> locales,
                                                    std::optional<std::vector<std::string>> fields);

}  // namespace vorlaquin::engine
