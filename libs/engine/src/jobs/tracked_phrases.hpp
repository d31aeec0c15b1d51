// The two history reads behind the work estimate of rank checks: a project's tracked (country,
// phrase) pairs and whether a search result is stored for a day. They read the tables as they
// stand; the market and history repositories take them over when those are built.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "vorlaquin/storage/values.hpp"

namespace vorlaquin::engine::detail {

// Distinct pairs of the project's visible keywords in its markets, by country then phrase.
storage::StorageResult<std::vector<std::pair<std::string, std::string>>> read_tracked_phrases(
    storage::Connection& conn, std::int64_t project_id);

storage::StorageResult<bool> has_serp_snapshot(storage::Connection& conn, Store store,
                                               std::string_view country, std::string_view phrase,
                                               Day day);

}  // namespace vorlaquin::engine::detail
