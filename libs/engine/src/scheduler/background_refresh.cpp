#include "vorlaquin/engine/scheduler/background_refresh.hpp"

#include <algorithm>
#include <tuple>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/maintenance/maintenance.hpp"
#include "vorlaquin/engine/popularity/apple_ads.hpp"
#include "vorlaquin/engine/scheduler_helpers.hpp"
#include "vorlaquin/storage/projects.hpp"
#include "vorlaquin/storage/public_reviews.hpp"
#include "vorlaquin/storage/store_reviews.hpp"

namespace vorlaquin::engine {

namespace {

using std::chrono::seconds;
using storage::Connection;
using storage::ProjectKind;
using storage::ProjectRow;
using storage::StorageResult;

constexpr std::string_view kTarget = "engine::scheduler";
constexpr seconds kReviewSyncAge{86'400};
constexpr seconds kRivalReviewsAge{604'799};  // older than this: a week has passed
constexpr seconds kReportRetry{86'400};
constexpr seconds kNoCampaignsRetry{604'800};

ApiResult<std::vector<ProjectRow>> all_projects(Engine& engine) {
    return with_db(engine, [](Connection& conn) { return storage::list_projects(conn); });
}

bool own_app(const ProjectRow& p) {
    return p.kind == ProjectKind::mine && p.store_app_id.has_value();
}

// Whole seconds from `earlier` to `later`, fractions dropped towards zero.
seconds whole_seconds(UtcTime later, UtcTime earlier) {
    return std::chrono::duration_cast<seconds>(later - earlier);
}

void warn(std::string_view message, const ApiError& error) {
    log_event(LogLevel::warn, kTarget, message, {{"error", error.message}});
}

ApiResult<std::size_t> search_term_refreshes(Engine& engine) {
    if (!VQ_TRY(has_apple_ads_account(engine))) return 0;
    using Pair = std::pair<std::int64_t, storage::SearchTermReport>;
    const auto reports =
        VQ_TRY(with_db(engine, [](Connection& conn) -> StorageResult<std::vector<Pair>> {
            std::vector<Pair> out;
            for (const auto& p : VQ_TRY(storage::list_projects(conn))) {
                if (!apple_ads_app_id(p)) continue;
                for (auto& report : VQ_TRY(storage::list_search_term_reports(conn, p.id))) {
                    out.emplace_back(p.id, std::move(report));
                }
            }
            return out;
        }));
    std::size_t queued = 0;
    for (const auto& due : due_search_term_refreshes(reports, engine.clock().now())) {
        if (queued >= kSearchTermRefreshesPerTick) break;
        if (VQ_TRY(queue_search_terms_once(engine, due.project_id, due.days, false))) ++queued;
    }
    return queued;
}

ApiResult<bool> rival_reviews_refresh(Engine& engine, const SchedulerServices& services) {
    const UtcTime now = engine.clock().now();
    for (const ProjectRow& p : VQ_TRY(all_projects(engine))) {
        if (!own_app(p)) continue;
        auto market = parse_market_code(p.store, p.main_country);
        if (!market) continue;
        const std::string key = ascii_lower(market->language.value_or(market->country));
        const storage::PublicReviewKey own{p.store, *p.store_app_id, key};
        const auto fetch = VQ_TRY(with_db(engine, [&](Connection& conn) {
            return storage::read_public_review_fetch(conn, own);
        }));
        if (!fetch || whole_seconds(now, fetch->fetched_at) <= kRivalReviewsAge) continue;
        std::vector<std::string> rivals;
        if (services.project_rivals) {
            rivals = VQ_TRY(services.project_rivals(engine, p, p.main_country));
        }
        if (!VQ_TRY(rival_reviews_fetched(engine, p.store, rivals, key))) continue;
        VQ_TRY(queue_rival_reviews_once(engine, std::to_string(p.id), std::nullopt, false));
        return true;
    }
    return false;
}

}  // namespace

ApiStatus refresh_popularity_after_update(Engine& engine) {
    const auto marker = VQ_TRY(with_db(
        engine, [](Connection& conn) { return read_setting_string(conn, kPopularityMarkerKey); }));
    if (marker == kPopularityMarker) return {};
    const auto providers = list_popularity_providers(engine);
    const bool apple_ads = std::any_of(providers.begin(), providers.end(), [](const auto& p) {
        return p && p->source() == popularity::PopularitySource::apple_ads;
    });
    if (apple_ads) {
        for (const ProjectRow& p : VQ_TRY(all_projects(engine))) {
            if (p.store != Store::apple) continue;
            VQ_TRY(enqueue_job_once(engine, JobTask{tasks::Popularity{p.id, std::nullopt}}, false));
        }
    }
    const UtcTime now = engine.clock().now();
    return with_db(engine, [&](Connection& conn) {
        return write_setting_string(conn, kPopularityMarkerKey, kPopularityMarker, now);
    });
}

ApiResult<std::size_t> queue_review_syncs(Engine& engine) {
    const UtcTime now = engine.clock().now();
    std::size_t queued = 0;
    for (const ProjectRow& p : VQ_TRY(all_projects(engine))) {
        if (queued >= kReviewSyncsPerTick) break;
        if (!own_app(p) || !p.console_account_id) continue;
        const auto state = VQ_TRY(with_db(
            engine, [&](Connection& conn) { return storage::read_review_sync(conn, p.id); }));
        if (state && whole_seconds(now, state->synced_at) < kReviewSyncAge) continue;
        if (VQ_TRY(queue_review_job_once(engine, JobTask{tasks::ReviewSync{p.id}}, false))) {
            ++queued;
        }
    }
    return queued;
}

ApiStatus refresh_and_maintain(Engine& engine, const SchedulerServices& services) {
    queue_search_term_refreshes(engine);
    queue_rival_reviews_refresh(engine, services);
    VQ_TRY(apply_retention(engine));
    VQ_TRY(optimize_database(engine));
    return {};
}

std::vector<DueSearchTermRefresh> due_search_term_refreshes(
    const std::vector<std::pair<std::int64_t, storage::SearchTermReport>>& reports, UtcTime now) {
    std::vector<DueSearchTermRefresh> due;
    for (const auto& [project_id, report] : reports) {
        const seconds wait =
            report.campaigns == 0 && report.fetched_at ? kNoCampaignsRetry : kReportRetry;
        if (now >= report.checked_at + wait)
            due.push_back({project_id, report.checked_at, report.days});
    }
    std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
        return std::tie(a.checked_at, a.project_id, a.days) <
               std::tie(b.checked_at, b.project_id, b.days);
    });
    return due;
}

std::size_t queue_search_term_refreshes(Engine& engine) {
    auto queued = search_term_refreshes(engine);
    if (!queued) {
        warn("search-terms refresh not queued", queued.error());
        return 0;
    }
    return *queued;
}

bool queue_rival_reviews_refresh(Engine& engine, const SchedulerServices& services) {
    auto handled = rival_reviews_refresh(engine, services);
    if (!handled) {
        warn("rival reviews refresh not queued", handled.error());
        return false;
    }
    return *handled;
}

}  // namespace vorlaquin::engine
