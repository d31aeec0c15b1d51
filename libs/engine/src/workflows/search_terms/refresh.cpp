// The search-term refresh: campaigns, one report per campaign, aggregation, and the stored outcome.
#include <limits>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/engine/commands/checks.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/job_ctx.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/local_time.hpp"
#include "vorlaquin/engine/popularity/apple_ads.hpp"
#include "vorlaquin/engine/search_terms/search_terms.hpp"
#include "vorlaquin/engine/search_terms/view.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {

namespace {

using popularity::PopularityError;
using Kind = PopularityError::Kind;

constexpr std::string_view kFetchTarget = "engine::workflows::search_terms::fetch";

// What a successful refresh hands to storage.
struct RefreshedReport {
    storage::SearchTermReport report;
    std::vector<storage::SearchTermStat> stats;
};

// Failures of these kinds end the refresh at once: every other campaign would fail the same way.
bool stops_refresh(const PopularityError& error) {
    return error.is(Kind::NotConfigured) || error.is(Kind::AuthFailed) ||
           error.is(Kind::Forbidden) || error.is(Kind::RateLimited);
}

std::uint32_t saturating_u32(std::size_t value) {
    return static_cast<std::uint32_t>(
        std::min<std::size_t>(value, std::numeric_limits<std::uint32_t>::max()));
}

ApiResult<RefreshedReport> read_report(Engine& engine, const JobContext& ctx,
                                       const std::string& app_id, std::uint32_t days) {
    auto client = VQ_TRY(apple_ads_client(engine));
    if (!client) {
        return unexpected(api_error(codes::popularity_error,
                                    "Connect Apple Ads in Settings › Popularity first."));
    }
    const auto [first, last] = search_terms_window(local_today(engine), days);

    std::string message = "Finding campaigns";
    VQ_TRY(set_job_progress(ctx, 0, 1, message));
    auto campaigns = popularity::list_report_campaigns(*client, app_id);
    if (!campaigns) return unexpected(search_terms_error_to_api(std::move(campaigns).error()));
    const std::uint32_t total = saturating_u32(campaigns->size() + 1);

    std::vector<popularity::SearchTermReportRow> rows;
    std::vector<FailedCampaign> failed;
    for (std::size_t i = 0; i < campaigns->size(); ++i) {
        const popularity::ReportCampaign& campaign = (*campaigns)[i];
        message = campaign.name;
        VQ_TRY(set_job_progress(ctx, saturating_u32(i + 1), total, message));
        auto report = popularity::read_search_term_report(*client, campaign.id, first, last);
        if (report) {
            rows.insert(rows.end(), std::make_move_iterator(report->begin()),
                        std::make_move_iterator(report->end()));
            continue;
        }
        PopularityError error = std::move(report).error();
        if (stops_refresh(error)) return unexpected(search_terms_error_to_api(std::move(error)));
        log_event(LogLevel::warn, kFetchTarget, "search-terms report failed",
                  {{"campaign", std::to_string(campaign.id)},
                   {"error", popularity::display_popularity_error(error)}});
        failed.push_back({campaign.name, std::move(error)});
    }
    if (!failed.empty() && failed.size() == campaigns->size()) {
        return unexpected(search_terms_error_to_api(std::move(failed.front().error)));
    }

    VQ_TRY(set_job_progress(ctx, total, total, message));
    RefreshedReport out;
    out.report.days = days;
    out.report.start_day = first;
    out.report.end_day = last;
    out.report.campaigns = saturating_u32(campaigns->size());
    out.report.fetched_at = engine.clock().now();
    out.report.warning = search_terms_warning(failed, campaigns->size());
    out.stats = aggregate_search_terms(std::move(rows));
    return out;
}

}  // namespace

ApiStatus refresh_search_terms(Engine& engine, const JobContext& ctx, std::int64_t project_id,
                               std::uint32_t days) {
    VQ_TRY(check_search_terms_window(days));
    const auto project = VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
        return storage::read_project(conn, project_id);
    }));
    auto app_id = apple_ads_app_id(project);
    if (!app_id) return unexpected(api_error_invalid_input(std::string(app_id.error())));

    auto refreshed = read_report(engine, ctx, *app_id, days);
    const UtcTime checked_at = engine.clock().now();
    VQ_TRY(with_db(engine, [&](storage::Connection& conn) -> storage::Status {
        if (!refreshed) {
            return storage::record_search_terms_error(conn, project_id,
                                                      static_cast<std::int32_t>(days),
                                                      refreshed.error().message, checked_at);
        }
        refreshed->report.checked_at = checked_at;
        return storage::save_search_term_report(conn, project_id, refreshed->report,
                                                refreshed->stats);
    }));
    publish_state_changed(engine, {project_id});
    if (!refreshed) return unexpected(std::move(refreshed).error());
    return {};
}

}  // namespace vorlaquin::engine
