#include "vorlaquin/engine/checks/market_density.hpp"

#include <chrono>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/engine/checks/snapshot.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/job_ctx.hpp"
#include "vorlaquin/rules/estimates.hpp"
#include "vorlaquin/storage/projects.hpp"
#include "vorlaquin/storage/serp_snapshots.hpp"

namespace vorlaquin::engine {

namespace {

constexpr std::string_view kDensityTarget = "engine::workflows::density";
constexpr std::string_view kReferenceCountry = "us";
constexpr std::chrono::milliseconds kReferenceWindow{604'800'000};
constexpr std::uint32_t kReferenceRows = 400;
constexpr std::size_t kLiveSearches = 5;
constexpr int kCarryDays = 30;

}  // namespace

std::vector<AppSummary> collect_top_apps(std::span<const PhraseSample> samples) {
    std::vector<AppSummary> out;
    for (const auto& sample : samples) out.insert(out.end(), sample.top.begin(), sample.top.end());
    return out;
}

std::uint32_t count_shared_apps(std::span<const AppSummary> market_apps,
                                std::span<const AppSummary> reference_apps) {
    if (market_apps.empty() || reference_apps.empty()) return 0;
    std::unordered_set<std::string_view> reference;
    for (const auto& app : reference_apps) reference.insert(app.id);
    std::unordered_set<std::string_view> counted;
    std::uint64_t shared = 0;
    for (const auto& app : market_apps) {
        if (reference.contains(app.id) && counted.insert(app.id).second) ++shared;
    }
    return shared > std::numeric_limits<std::uint32_t>::max()
               ? std::numeric_limits<std::uint32_t>::max()
               : static_cast<std::uint32_t>(shared);
}

ApiResult<std::optional<storage::MarketDensityRow>> read_recent_measured_density(
    Engine& engine, Store store, std::string_view country, Day today) {
    return with_db(engine, [&](storage::Connection& conn)
                               -> storage::StorageResult<std::optional<storage::MarketDensityRow>> {
        const auto code = VQ_TRY(storage::validate_country(country));
        return storage::read_calibrated_density(conn, store, code, today - std::chrono::days(kCarryDays),
                                                today + std::chrono::days(1));
    });
}

ApiResult<std::vector<std::string>> own_app_ids(Engine& engine, Store store) {
    auto projects = with_db(engine, [](storage::Connection& conn) {
        return storage::list_projects(conn);
    });
    if (!projects) return unexpected(std::move(projects).error());
    std::vector<std::string> ids;
    for (auto& p : *projects) {
        if (p.store == store && p.kind == storage::ProjectKind::mine && p.store_app_id) {
            ids.push_back(std::move(*p.store_app_id));
        }
    }
    return ids;
}

ApiResult<storage::DensityInput> compute_market_density(Engine& engine, const JobContext& ctx,
                                                        Store store, std::string_view country,
                                                        std::span<const PhraseSample> samples,
                                                        bool stored_only) {
    using storage::DensityOrigin;
    if (store == Store::google || country == kReferenceCountry) {
        return storage::DensityInput{1.0, DensityOrigin::native};
    }
    if (samples.empty()) return storage::DensityInput{1.0, DensityOrigin::default_};

    const UtcTime now = engine.clock().now();
    const Day today = utc_day(now);
    const std::vector<AppSummary> market_apps = collect_top_apps(samples);

    auto stored_tops = with_db(engine, [&](storage::Connection& conn) {
        return storage::list_recent_tops(conn, store, kReferenceCountry, now - kReferenceWindow,
                                         kReferenceRows);
    });
    if (!stored_tops) return unexpected(std::move(stored_tops).error());
    std::vector<AppSummary> stored_pool;
    for (auto& top : *stored_tops) {
        for (auto& app : top) stored_pool.push_back(std::move(app));
    }

    std::optional<double> density = rules::shared_app_density(market_apps, stored_pool);
    std::uint32_t shared = count_shared_apps(market_apps, stored_pool);

    if (!density) {
        auto recent = read_recent_measured_density(engine, store, country, today);
        if (!recent) return unexpected(std::move(recent).error());
        if (*recent && (*recent)->density) {
            if ((*recent)->day == today) {
                return storage::DensityInput{*(*recent)->density, DensityOrigin::measured};
            }
            density = (*recent)->density;
            shared = 0;
        }
    }

    if (!density && !stored_only) {
        std::vector<AppSummary> fetched_pool;
        std::vector<AppSummary> pool;
        const std::size_t searches = std::min(samples.size(), kLiveSearches);
        for (std::size_t i = 0; i < searches; ++i) {
            auto outcome = take_serp_snapshot(engine, ctx, store, kReferenceCountry,
                                              samples[i].phrase, {}, std::nullopt, std::nullopt);
            if (!outcome) {
                if (outcome.error().code == "rate_limited") break;
                if (outcome.error().code == "cancelled") return unexpected(outcome.error());
                log_event(LogLevel::info, kDensityTarget, "US reference SERP failed",
                          {{"phrase", samples[i].phrase}, {"error", outcome.error().message}});
                continue;
            }
            fetched_pool.insert(fetched_pool.end(), outcome->row.top.begin(),
                                outcome->row.top.end());
            pool = fetched_pool;
            pool.insert(pool.end(), stored_pool.begin(), stored_pool.end());
            if (rules::shared_app_density(market_apps, pool)) break;
        }
        pool = fetched_pool;
        pool.insert(pool.end(), stored_pool.begin(), stored_pool.end());
        density = rules::shared_app_density(market_apps, pool);
        shared = count_shared_apps(market_apps, pool);
    }

    if (density && !(std::isfinite(*density) && *density > 0 && *density <= 1)) {
        return unexpected(api_error("invalid_input", "density must be in (0, 1]"));
    }
    const UtcTime computed_at = engine.clock().now();
    auto saved = with_db(engine, [&](storage::Connection& conn)
                                     -> storage::StorageResult<storage::MarketDensityRow> {
        const auto code = VQ_TRY(storage::validate_country(country));
        return storage::save_market_density(conn, store, code, today, density, shared,
                                            computed_at);
    });
    if (!saved) return unexpected(std::move(saved).error());

    if (!density) return storage::DensityInput{1.0, DensityOrigin::default_};
    return storage::DensityInput{*density, shared == 0 ? DensityOrigin::carried
                                                       : DensityOrigin::measured};
}

}  // namespace vorlaquin::engine
