// The size of a rank check before it runs: how many searches it covers, how many today's stored
// searches already answer, how many store requests the rest cost and how long those take at the
// current pacing. Mirrors the rank check's decisions (targets, order, reuse of today's row, the
// Google Play details step) without making a request or writing anything.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/checks/targets.hpp"
#include "vorlaquin/storage/serp_snapshot.hpp"

namespace vorlaquin::engine {

class Engine;

struct CheckEstimate {
    std::int64_t project_id = 0;
    std::uint32_t phrases = 0;
    std::uint32_t cached = 0;
    std::uint32_t requests = 0;
    std::uint32_t eta_seconds = 0;
    std::optional<float> cache_hit;  // Google Play only: the share of needed details cached, 0..1
};

// The wire form: projectId (decimal text), phrases, cached, requests, etaSeconds, cacheHitPct
// (percent with one decimal, or null).
void to_json(nlohmann::ordered_json& j, const CheckEstimate& estimate);

// The state of one estimate, shared by its targets in order.
struct CheckEstimateContext {
    std::set<std::string> countries;                          // App Store markets already searched
    std::set<std::string> languages;                          // Google Play search languages seen
    std::set<std::pair<std::string, std::string>> accounted;  // (language, app id) already counted
    double considered = 0;
    double to_fetch = 0;
};

struct TargetCost {
    bool needs = false;
    double requests = 0;
};

ApiResult<CheckEstimate> estimate_check(Engine& engine, std::string_view project_id,
                                        const std::optional<std::vector<std::string>>& markets,
                                        bool force);

ApiResult<TargetCost> app_store_target_cost(CheckEstimateContext& context, Engine& engine,
                                            const CheckTarget& target, bool force);
ApiResult<TargetCost> play_target_cost(CheckEstimateContext& context, Engine& engine,
                                       const CheckTarget& target, bool force, double hit_rate);
// The cost of a search never made in the market: the App Store's first search of a market costs 2
// requests, the next ones 1; a Google Play search assumes 20 apps of which the share `hit_rate`
// (at least 0.6 once the market's language was seen) is cached. invalid_input "unknown market
// \"{country}\"" for a Google Play country without a catalogue entry.
ApiResult<TargetCost> unsearched_target_cost(CheckEstimateContext& context, Store store,
                                             const std::string& country, double hit_rate);
// The Google Play client's details-cache hit rate so far, 0 before any look-up.
double play_details_hit_rate(const Engine& engine);
// The details a check would read from the network for the stored row's apps in `language`.
std::uint32_t play_details_to_fetch(CheckEstimateContext& context, Engine& engine,
                                    const storage::SerpSnapshot& row, std::string_view language);
// The expected time of one store request at the current pacing.
std::chrono::milliseconds request_seconds(const Engine& engine, Store store);

}  // namespace vorlaquin::engine
