#include "vorlaquin/engine/commands/checks.hpp"

#include <array>

#include "project_records.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/popularity/apple_ads.hpp"

namespace vorlaquin::engine {

namespace {

// The report windows of the Apple Ads search-term report, in days.
constexpr std::array<std::uint32_t, 3> kSearchTermWindows = {7, 30, 90};
constexpr std::uint32_t kDefaultSearchTermWindow = 30;

}  // namespace

ApiResult<std::uint32_t> validate_search_terms_days(std::optional<std::uint32_t> days) {
    const std::uint32_t window = days.value_or(kDefaultSearchTermWindow);
    if (std::find(kSearchTermWindows.begin(), kSearchTermWindows.end(), window) ==
        kSearchTermWindows.end()) {
        return unexpected(api_error_invalid_input("Pick 7, 30 or 90 days."));
    }
    return window;
}

ApiResult<std::optional<JobRow>> enqueue_search_terms_once(Engine& engine, std::int64_t project_id,
                                                           std::uint32_t days, bool manual) {
    const JobTask task{tasks::SearchTerms{project_id, days}};
    return enqueue_unless_twin(engine, task, manual, [&](const JobRow& active, const NewJobRow&) {
        if (active.project_id != project_id || !active.payload) return false;
        const auto queued = decode_job_task_text(*active.payload);
        return queued && std::holds_alternative<tasks::SearchTerms>(queued->value);
    });
}

HandlerResult run_command(Engine& engine, const CheckRun& command) {
    const auto project = VQ_TRY(resolve_project(engine, command.project_id));
    VQ_TRY(enqueue_job(
        engine, JobTask{tasks::Check{project.id, command.markets, command.force.value_or(false)}}));
    return changed({project.id});
}

HandlerResult run_command(Engine& engine, const SearchTermsRefresh& command) {
    const auto project = VQ_TRY(resolve_project(engine, command.project_id));
    if (auto app_id = apple_ads_app_id(project); !app_id) {
        return unexpected(api_error_invalid_input(std::string(app_id.error())));
    }
    const std::uint32_t days = VQ_TRY(validate_search_terms_days(command.days));
    VQ_TRY(enqueue_search_terms_once(engine, project.id, days, true));
    return changed({project.id});
}

HandlerResult run_command(Engine& engine, const PopularityFetch& command) {
    const auto project = VQ_TRY(resolve_project(engine, command.project_id));
    VQ_TRY(enqueue_job(engine, JobTask{tasks::Popularity{project.id, command.markets}}));
    return changed({project.id});
}

}  // namespace vorlaquin::engine
