#include "vorlaquin/engine/checks/check_estimate.hpp"
#include "vorlaquin/engine/stores/markets.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "jobs/tracked_phrases.hpp"
#include "vorlaquin/base/numbers.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/local_time.hpp"
#include "vorlaquin/netkit/limiter.hpp"
#include "vorlaquin/rules/markets.hpp"
#include "vorlaquin/storage/projects.hpp"
#include "vorlaquin/storage/serp_snapshots.hpp"
#include "vorlaquin/store-apple/client.hpp"
#include "vorlaquin/store-google/cache.hpp"
#include "vorlaquin/store-google/client.hpp"

namespace vorlaquin::engine {

namespace {

// A search never made is assumed to find this many apps.
constexpr double kAssumedApps = 20;
// The share of a never-searched phrase's apps assumed cached once its language was seen.
constexpr double kSeenLanguageHitRate = 0.6;
constexpr double kDetailsPerRequest = 10;

std::uint32_t clamp_u32(double value) {
    if (!(value > 0)) return 0;
    return static_cast<std::uint32_t>(
        std::min(value, static_cast<double>(std::numeric_limits<std::uint32_t>::max())));
}

double round_half_away(double value) {
    return std::round(value);
}

}  // namespace

void to_json(nlohmann::ordered_json& j, const CheckEstimate& estimate) {
    j = nlohmann::ordered_json::object();
    j["projectId"] = std::to_string(estimate.project_id);
    j["phrases"] = estimate.phrases;
    j["cached"] = estimate.cached;
    j["requests"] = estimate.requests;
    j["etaSeconds"] = estimate.eta_seconds;
    if (estimate.cache_hit) {
        j["cacheHitPct"] = round_one_decimal(static_cast<double>(*estimate.cache_hit) * 100.0);
    } else {
        j["cacheHitPct"] = nullptr;
    }
}

std::chrono::milliseconds request_seconds(const Engine& engine, Store store) {
    if (store == Store::google) return engine.store_clients.play_store->pacer().interval();
    return engine.store_clients.app_store->http().limiter().request_time();
}

ApiResult<TargetCost> app_store_target_cost(CheckEstimateContext& context, Engine& engine,
                                            const CheckTarget& target, bool force) {
    const Day today = local_today(engine);
    const auto stored = VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
        return storage::read_snapshot_on_day(conn, Store::apple, target.country, target.phrase,
                                             today);
    }));
    if (stored && !force) return TargetCost{false, 0};
    return unsearched_target_cost(context, Store::apple, target.country, 0);
}

ApiResult<TargetCost> unsearched_target_cost(CheckEstimateContext& context, Store store,
                                             const std::string& country, double hit_rate) {
    if (store == Store::apple) {
        const bool first_of_market = context.countries.insert(country).second;
        return TargetCost{true, first_of_market ? 2.0 : 1.0};
    }
    const rules::MarketInfo* market = VQ_TRY(require_market(Store::google, country));
    double k = hit_rate;
    if (!context.languages.insert(market->searchLanguage).second) {
        k = std::max(k, kSeenLanguageHitRate);
    }
    const double fetch = (1.0 - k) * kAssumedApps;
    context.considered += kAssumedApps;
    context.to_fetch += fetch;
    return TargetCost{true, std::ceil(fetch / kDetailsPerRequest) + 1};
}

double play_details_hit_rate(const Engine& engine) {
    const auto& details = engine.store_clients.play_store->details_store();
    const double hits = static_cast<double>(details.cached_total());
    const double misses = static_cast<double>(details.fetched_total());
    return hits + misses > 0 ? hits / (hits + misses) : 0;
}

std::uint32_t play_details_to_fetch(CheckEstimateContext& context, Engine& engine,
                                    const storage::SerpSnapshot& row, std::string_view language) {
    const auto& client = *engine.store_clients.play_store;
    store_google::DetailsStore& details = client.details_store();
    // The completion's own plan: which apps it reads details for, and which of those the caches
    // cannot give.
    const auto needs =
        store_google::detail_needs(row.phrase, row.top, client.config().details_depth);
    const auto plan = store_google::plan_completion(client.config().details_depth, details,
                                                    row.phrase, row.top, language);
    const std::string lang = store_google::normalize_language(language);
    std::uint32_t counted = 0;
    for (std::size_t i = 0; i < needs.size(); ++i) {
        if (!needs[i].details && !needs[i].text) continue;
        context.considered += 1;
        const bool missing =
            std::find(plan.missing.begin(), plan.missing.end(), i) != plan.missing.end();
        if (!missing) continue;
        if (!context.accounted.insert({lang, row.top[i].id}).second) continue;
        ++counted;
    }
    context.to_fetch += counted;
    return counted;
}

ApiResult<TargetCost> play_target_cost(CheckEstimateContext& context, Engine& engine,
                                       const CheckTarget& target, bool force, double hit_rate) {
    const rules::MarketInfo* market = VQ_TRY(require_market(Store::google, target.country));
    const std::string language = market->searchLanguage;
    const Day today = local_today(engine);
    struct Rows {
        std::optional<storage::SerpSnapshot> today;
        std::optional<storage::SerpSnapshot> latest;
    };
    const Rows rows =
        VQ_TRY(with_db(engine, [&](storage::Connection& conn) -> storage::StorageResult<Rows> {
            Rows out;
            out.today = VQ_TRY(storage::read_snapshot_on_day(conn, Store::google, target.country,
                                                             target.phrase, today));
            out.latest = VQ_TRY(
                storage::read_latest_snapshot(conn, Store::google, target.country, target.phrase));
            return out;
        }));
    if (rows.today && !force) {
        if (!rows.today->volume && !rows.today->result_ids.empty()) {
            const double fetch = play_details_to_fetch(context, engine, *rows.today, language);
            return TargetCost{true, std::ceil(fetch / kDetailsPerRequest)};
        }
        return TargetCost{false, 0};
    }
    if (rows.latest) {
        const double fetch = play_details_to_fetch(context, engine, *rows.latest, language);
        return TargetCost{true, std::ceil(fetch / kDetailsPerRequest) + 1};
    }
    return unsearched_target_cost(context, Store::google, target.country, hit_rate);
}

ApiResult<CheckEstimate> estimate_check(Engine& engine, std::string_view project_id,
                                        const std::optional<std::vector<std::string>>& markets,
                                        bool force) {
    const std::int64_t id = VQ_TRY(parse_id("project", project_id));
    const storage::ProjectRow project = VQ_TRY(with_db(
        engine, [&](storage::Connection& conn) { return storage::read_project(conn, id); }));
    const auto pairs = VQ_TRY(with_db(
        engine, [&](storage::Connection& conn) { return detail::read_tracked_phrases(conn, id); }));
    std::vector<CheckTarget> targets;
    std::vector<std::string> wanted;
    if (markets) {
        for (const auto& m : *markets) wanted.push_back(ascii_lower(trim_unicode(m)));
    }
    for (const auto& [country, phrase] : pairs) {
        if (markets && std::find(wanted.begin(), wanted.end(), country) == wanted.end()) continue;
        targets.push_back({country, phrase});
    }
    targets = order_check_targets(std::move(targets), project.main_country);

    const double hit_rate = project.store == Store::google ? play_details_hit_rate(engine) : 0;

    CheckEstimate estimate;
    estimate.project_id = id;
    estimate.phrases = clamp_u32(static_cast<double>(targets.size()));
    CheckEstimateContext context;
    double total = 0;
    for (const auto& target : targets) {
        const TargetCost cost =
            project.store == Store::google
                ? VQ_TRY(play_target_cost(context, engine, target, force, hit_rate))
                : VQ_TRY(app_store_target_cost(context, engine, target, force));
        if (!cost.needs) {
            ++estimate.cached;
        } else {
            total += cost.requests;
        }
    }
    estimate.requests = clamp_u32(round_half_away(total));
    const double per_request =
        std::chrono::duration<double>(request_seconds(engine, project.store)).count();
    estimate.eta_seconds = clamp_u32(std::ceil(estimate.requests * per_request));
    if (project.store == Store::google && context.considered > 0) {
        estimate.cache_hit = static_cast<float>(1.0 - context.to_fetch / context.considered);
    }
    return estimate;
}

}  // namespace vorlaquin::engine
