// Market density: how large an App Store market is next to the US store, as the median over apps
// shown in both of (ratings here / ratings in the US). Worked out at most once per market and UTC
// day from the market's fresh search results against stored (and, when allowed, live) US searches,
// kept in `market_density`, and carried over from a measured day of the last 30 when no
// calibration is possible. The rank check's market step and the optimizer's phrase measuring pass
// it to the difficulty estimate, with `own_app_ids`.
//
// Blocks the calling job thread; the database lock is taken for one step at a time and never
// across a live search.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/base/app_summary.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/storage/estimate_inputs.hpp"
#include "vorlaquin/storage/market_density.hpp"

namespace vorlaquin::engine {

class Engine;
class JobContext;

// One searched phrase of the market with its top results in rank order.
struct PhraseSample {
    std::string phrase;
    std::vector<AppSummary> top;
};

// (1.0, native) for Google Play and the US store; (1.0, default) without samples; otherwise the
// day's measurement, a carried one, or (1.0, default), after writing the day's row. `stored_only`
// forbids live US searches. Only `cancelled` from a live search ends the call; storage failures do.
ApiResult<storage::DensityInput> compute_market_density(Engine& engine, const JobContext& ctx,
                                                        Store store, std::string_view country,
                                                        std::span<const PhraseSample> samples,
                                                        bool stored_only);

// Copies of every sample's top results, samples in order, results in rank order.
std::vector<AppSummary> collect_top_apps(std::span<const PhraseSample> samples);

// Distinct market app ids found among the reference apps.
std::uint32_t count_shared_apps(std::span<const AppSummary> market_apps,
                                std::span<const AppSummary> reference_apps);

// The newest measured row (a density and shared apps) of the 30 days up to `today`, today included.
ApiResult<std::optional<storage::MarketDensityRow>> read_recent_measured_density(
    Engine& engine, Store store, std::string_view country, Day today);

// The store app ids of the user's own apps (projects of kind `mine`) in `store`, in project order.
ApiResult<std::vector<std::string>> own_app_ids(Engine& engine, Store store);

}  // namespace vorlaquin::engine
