// The `search_store` query: finds apps of one store by a search term, a store link or an app id,
// for a local IPC client (an agent choosing the app of a new project or a rival). The query frame
// reads the parameters; this module normalises them, runs the app finder of the store clients and
// cleans the links of every app it gives back.
//
// Blocks the calling worker thread while the store answers; holds no lock of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string_view>
#include <vector>

#include "vorlaquin/base/app_summary.hpp"
#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/api_error.hpp"

namespace vorlaquin::engine {

class Engine;

// Apps given when the caller names no limit, and the most ever given.
inline constexpr std::uint32_t kStoreSearchDefaultLimit = 10;
inline constexpr std::uint32_t kStoreSearchMaxLimit = 200;

// The number of apps to ask for: none gives 10, 0 gives 1, above 200 gives 200.
std::uint32_t store_search_limit(std::optional<std::uint32_t> limit);

// The apps the store gives for `term` (trimmed of Unicode white space) in `country` (its ASCII
// letters lower-cased, nothing else changed), in the store's order and at most `limit` long, each
// passed through `sanitize_app_summary`. Installs the data bundle's generic-word list first. The
// store search's own ApiError comes back unchanged.
ApiResult<std::vector<AppSummary>> search_store(Engine& engine, Store store, std::string_view term,
                                                std::string_view country,
                                                std::optional<std::uint32_t> limit,
                                                std::stop_token stop = {});

}  // namespace vorlaquin::engine
