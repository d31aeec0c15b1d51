// The overview dashboard: every tracked app at a glance.
#include <algorithm>
#include <map>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/views/overview.hpp"
#include "vorlaquin/storage/store_analytics.hpp"

namespace vorlaquin::engine {
namespace {

constexpr std::string_view kDashboardTarget = "engine::workflows::overview::dashboard";
constexpr std::uint32_t kDashboardPeriods[] = {7, 30, 90};
constexpr int kTrafficLookbackDays = 180;

void dashboard_warn(std::string_view message, std::int64_t project_id, const ApiError& error) {
    log_event(LogLevel::warn, kDashboardTarget, message,
              {{"error", error.message}, {"project", std::to_string(project_id)}});
}

// The project's analytics summed per day, ascending; empty without rows.
ApiResult<std::vector<rules::TrafficDay>> dashboard_traffic_series(Engine& engine,
                                                                   std::int64_t project_id) {
    const auto rows = VQ_TRY(
        with_db(engine,
                [&](storage::Connection& conn)
                    -> storage::StorageResult<std::vector<storage::StoreAnalyticsRow>> {
                    const auto last = VQ_TRY(storage::read_latest_analytics_day(conn, project_id));
                    if (!last) return std::vector<storage::StoreAnalyticsRow>{};
                    return storage::list_store_analytics(
                        conn, project_id, *last - std::chrono::days(kTrafficLookbackDays), *last);
                }));
    std::map<Day, rules::TrafficDay> by_day;
    for (const auto& row : rows) {
        auto& day = by_day[row.day];
        day.day = row.day;
        day.impressions += row.impressions;
        day.page_views += row.page_views;
        day.downloads += row.downloads;
    }
    std::vector<rules::TrafficDay> series;
    series.reserve(by_day.size());
    for (auto& [day, totals] : by_day) series.push_back(totals);
    return series;
}

std::optional<DashboardApp> dashboard_app_row(
    Engine& engine, const storage::ProjectRow& project,
    const std::optional<std::vector<rules::CurvePoint>>& view_curve) {
    const Day today = utc_day(engine.clock().now());
    const auto skipped = [&](const ApiError& error) -> std::optional<DashboardApp> {
        dashboard_warn("dashboard skipped an app", project.id, error);
        return std::nullopt;
    };
    auto data = load_phrase_data(engine, project, today);
    if (!data) return skipped(data.error());
    auto audit = read_audit_history(engine, project.id);
    if (!audit) return skipped(audit.error());
    auto codes = with_db(engine, [&](storage::Connection& conn) {
        return storage::list_project_markets(conn, project.id);
    });
    if (!codes) return skipped(codes.error());
    const RankCurve curve = project_rank_curve(project, view_curve);
    const auto& phrases = **data;

    DashboardApp app;
    if (project.kind == storage::ProjectKind::mine && project.store_app_id &&
        project.console_account_id) {
        if (auto series = dashboard_traffic_series(engine, project.id)) {
            app.traffic_connected = true;
            app.traffic = overview_traffic(*series);
        } else {
            dashboard_warn("dashboard traffic not read", project.id, series.error());
        }
    }
    app.now = measures_on_day(rules::rank_visibility_on_day(phrases.pairs, today, curve),
                              phrases.records, phrases.pairs, phrases.listing_ids, today);
    app.audit = audit_total_on(*audit, today);
    for (const auto days : kDashboardPeriods) {
        app.changes.push_back(measures_change(phrases.pairs, curve, today, days, *audit));
    }
    app.trend = measures_trend(phrases.pairs, curve, today);
    app.scores = market_scores(project, ranked_markets(project, *codes), phrases, today);
    app.project_id = project.id;
    app.name = project.name;
    app.store = project.store;
    app.kind = project.kind;
    app.icon_url = project.icon_url;
    app.main_market = project.main_country;
    app.markets = static_cast<std::uint32_t>(
        std::min<std::size_t>(codes->size(), std::numeric_limits<std::uint32_t>::max()));
    app.checked_at = project.last_checked_at;
    return app;
}

}  // namespace

std::vector<OverviewTraffic> overview_traffic(std::span<const rules::TrafficDay> series) {
    std::vector<OverviewTraffic> periods;
    if (series.empty()) return periods;
    const Day last = series.back().day;
    for (const auto days : kDashboardPeriods) {
        const auto p = std::chrono::days(days);
        rules::ImpactWindows windows;
        windows.before_from = last - 2 * p + std::chrono::days(1);
        windows.before_to = last - p;
        windows.after_from = last - p + std::chrono::days(1);
        windows.after_to = last;
        windows.days = days;
        const auto impact = rules::traffic_impact(series, windows);
        OverviewTraffic t;
        t.days = days;
        t.from = windows.after_from;
        t.to = last;
        t.days_reported = impact.after.days_reported;
        t.downloads = impact.after.downloads;
        t.page_views = impact.after.page_views;
        t.conversion = impact.after.conversion;
        // The earlier period must cover 80 % of its days for a change to mean anything.
        const bool covered =
            std::uint64_t{impact.before.days_reported} * 10 >= std::uint64_t{days} * 8;
        if (covered && impact.after.days_reported > 0) {
            t.downloads_change = impact.downloads_change;
            t.conversion_change = impact.conversion_change;
        }
        periods.push_back(t);
    }
    return periods;
}

ApiResult<DashboardView> build_dashboard_view(Engine& engine) {
    auto projects = VQ_TRY(
        with_db(engine, [](storage::Connection& conn) { return storage::list_projects(conn); }));
    std::stable_sort(projects.begin(), projects.end(),
                     [](const storage::ProjectRow& a, const storage::ProjectRow& b) {
                         return a.store == Store::apple && b.store != Store::apple;
                     });
    DashboardView view;
    const auto curve = overview_rank_curve(engine);
    view.visibility_available = curve.has_value();
    for (const auto& project : projects) {
        if (auto app = dashboard_app_row(engine, project, curve))
            view.apps.push_back(std::move(*app));
    }
    view.today = utc_day(engine.clock().now());
    return view;
}

}  // namespace vorlaquin::engine
