// How much a search's first ten results move between checks: 0 (the same apps every check) to
// 100 (new apps every check), from the stored searches of the 14 days before a day through it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/engine/api_error.hpp"

namespace vorlaquin::engine {

class Engine;

// The mean Jaccard distance between the top-10 sets of consecutive stored searches, times 100,
// rounded half away from zero; none with fewer than 3 stored searches.
std::optional<std::uint8_t> volatility_of(std::span<const std::vector<std::string>> result_lists);

// The score of the search over the window (to_day - 14 days)..to_day; reads under the database
// lock. Invalid countries and database failures give the storage error as an `ApiError`.
ApiResult<std::optional<std::uint8_t>> serp_volatility(Engine& engine, Store store,
                                                       std::string_view country,
                                                       std::string_view phrase, Day to_day);

}  // namespace vorlaquin::engine
