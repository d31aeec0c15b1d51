#include "vorlaquin/engine/commands/checks.hpp"

#include <array>

#include "project_records.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/popularity/apple_ads.hpp"
#include "vorlaquin/engine/search_terms/view.hpp"

namespace vorlaquin::engine {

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
    const std::uint32_t days = VQ_TRY(check_search_terms_window(command.days));
    VQ_TRY(enqueue_search_terms_once(engine, project.id, days, true));
    return changed({project.id});
}

HandlerResult run_command(Engine& engine, const PopularityFetch& command) {
    const auto project = VQ_TRY(resolve_project(engine, command.project_id));
    VQ_TRY(enqueue_job(engine, JobTask{tasks::Popularity{project.id, command.markets}}));
    return changed({project.id});
}

}  // namespace vorlaquin::engine
