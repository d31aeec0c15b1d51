#include <unordered_set>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/projects/rivals.hpp"
#include "vorlaquin/netkit/store_link.hpp"
#include "vorlaquin/storage/audit_runs.hpp"
#include "vorlaquin/storage/estimate_inputs.hpp"
#include "vorlaquin/storage/serp_snapshots.hpp"

namespace vorlaquin::engine {

namespace {

constexpr std::string_view kRivalsTarget = "engine::workflows::rivals";
constexpr std::size_t kRivalsPerMarket = 10;

}  // namespace

ApiResult<LatestSerps> load_latest_serps(Engine& engine, std::int64_t project_id) {
    auto rows = with_db(engine, [&](storage::Connection& conn) {
        return storage::read_latest_serps(conn, project_id);
    });
    if (!rows) return unexpected(std::move(rows).error());
    LatestSerps out;
    for (auto& row : *rows) {
        out.insert_or_assign(TermKey{row.keyword_id, std::move(row.country)},
                             std::move(row.snapshot));
    }
    return out;
}

ApiResult<std::vector<AppSummary>> load_audit_competitors(Engine& engine,
                                                          const storage::ProjectRow& project) {
    auto rows = with_db(engine, [&](storage::Connection& conn) {
        return storage::list_audit_manual_competitors(conn, project.id);
    });
    if (!rows) return unexpected(std::move(rows).error());
    std::vector<AppSummary> out;
    out.reserve(rows->size());
    for (const auto& row : *rows) {
        auto app = storage::parse_app_summary(row.app);
        if (!app) {
            log_event(LogLevel::warn, "engine::workflows::audit::inputs",
                      "audit skipped an unreadable manual competitor",
                      {{"app", row.app_id}, {"error", app.error()}});
            continue;
        }
        out.push_back(std::move(*app));
    }
    return out;
}

bool is_rival_candidate(std::string_view own_id, const storage::ProjectRow& project,
                        const AppSummary& app) {
    if (app.id == own_id) return false;
    if (!project.developer || !app.developer) return true;
    const std::string_view mine = trim_unicode(*project.developer);
    if (mine.empty()) return true;
    return unicode_lower(mine) != unicode_lower(trim_unicode(*app.developer));
}

std::vector<AppSummary> rivals_of_market(const storage::ProjectRow& project,
                                         std::string_view own_id,
                                         const CompetitorTermFilter& filter,
                                         const LatestSerps& results, std::string_view country) {
    std::vector<AppSummary> out;
    for (auto& row : rank_competitors(project, country, filter, results)) {
        if (row.relation != CompetitorRelation::top) continue;
        if (!is_rival_candidate(own_id, project, row.app)) continue;
        out.push_back(std::move(row.app));
        if (out.size() >= kRivalsPerMarket) break;
    }
    return out;
}

ProjectRivals project_rivals(Engine& engine, const storage::ProjectRow& project,
                             std::string_view country) {
    const std::string own_id = project.store_app_id.value_or(std::string());
    ProjectRivals result;
    result.country = std::string(country);

    auto serps = load_latest_serps(engine, project.id);
    if (!serps) {
        log_event(LogLevel::warn, kRivalsTarget, "rivals: could not read the stored results",
                  {{"error", serps.error().message}, {"project", std::to_string(project.id)}});
    } else {
        CompetitorTermFilter filter;
        for (const auto& [key, snapshot] : *serps) filter.emplace(key.first, false);
        result.rivals = rivals_of_market(project, own_id, filter, *serps, country);
        if (result.rivals.empty() && project.main_country != country) {
            auto main = rivals_of_market(project, own_id, filter, *serps, project.main_country);
            if (!main.empty()) {
                result.rivals = std::move(main);
                result.country = project.main_country;
            }
        }
    }

    auto audit = load_audit_competitors(engine, project);
    if (!audit) {
        log_event(LogLevel::warn, kRivalsTarget, "rivals: could not read the audit's competitors",
                  {{"error", audit.error().message}, {"project", std::to_string(project.id)}});
    } else {
        for (auto& app : *audit) {
            app = netkit::sanitize_app_summary(app);
            if (is_rival_candidate(own_id, project, app)) result.rivals.push_back(std::move(app));
        }
    }

    std::unordered_set<std::string> seen;
    std::erase_if(result.rivals, [&](const AppSummary& app) { return !seen.insert(app.id).second; });
    return result;
}

}  // namespace vorlaquin::engine
