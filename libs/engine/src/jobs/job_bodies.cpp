#include "job_bodies.hpp"

#include <vector>

#include "commands/project_records.hpp"
#include "vorlaquin/engine/checks/check_run.hpp"
#include "vorlaquin/engine/consoles/console_apps.hpp"
#include "vorlaquin/engine/job_ctx.hpp"
#include "vorlaquin/engine/optimizer/copy_run.hpp"
#include "vorlaquin/engine/optimizer/job_outcome.hpp"
#include "vorlaquin/engine/optimizer/localize_run.hpp"
#include "vorlaquin/engine/optimizer/name_upload.hpp"
#include "vorlaquin/engine/publish/publish_job.hpp"
#include "vorlaquin/engine/optimizer/review/review_run.hpp"
#include "vorlaquin/engine/optimizer/start_run.hpp"
#include "vorlaquin/engine/projects/keyword_ideas.hpp"
#include "vorlaquin/engine/projects/listing_refresh.hpp"
#include "vorlaquin/engine/projects/localize_keywords.hpp"
#include "vorlaquin/engine/search_terms/search_terms.hpp"

namespace vorlaquin::engine {

namespace {

ApiStatus search_terms_body(Engine& engine, JobContext& ctx, JobTask task) {
    const auto& refresh = std::get<tasks::SearchTerms>(task.value);
    return refresh_search_terms(engine, ctx, refresh.project_id, refresh.days);
}

ApiStatus check_body(Engine&, JobContext& ctx, JobTask task) {
    const auto& check = std::get<tasks::Check>(task.value);
    static const CheckRunServices services = default_check_run_services();
    return run_check_job(ctx, check.project_id, check.markets, check.force, false, services);
}

ApiStatus refresh_listing_body(Engine&, JobContext& ctx, JobTask task) {
    return run_refresh_listing(ctx, std::get<tasks::RefreshListing>(task.value).project_id);
}

ApiStatus localize_body(Engine&, JobContext& ctx, JobTask task) {
    auto& localize = std::get<tasks::Localize>(task.value);
    return run_localize_job(ctx, localize.project_id, std::move(localize.keyword_ids),
                            std::move(localize.markets), localize.check_after);
}

ApiStatus suggest_body(Engine&, JobContext& ctx, JobTask task) {
    auto& suggest = std::get<tasks::Suggest>(task.value);
    return run_suggest_job(ctx, suggest.project_id, suggest.count, std::move(suggest.hint));
}

// Adds every console app of the store that is not tracked yet as an own project (each queues its
// own set-up). Apps that could not be read become warnings; an app tracked meanwhile is skipped.
ApiStatus add_all_body(Engine& engine, JobContext& ctx, JobTask task) {
    const Store store = std::get<tasks::AddAll>(task.value).store;
    const ConsoleApps found = VQ_TRY(collect_console_apps(engine, store));
    for (const auto& warning : found.warnings) {
        VQ_TRY(job_warn(ctx, "Not added, could not be read: " + warning));
    }
    std::vector<const ConsoleApp*> untracked;
    for (const auto& app : found.apps) {
        if (!app.tracked) untracked.push_back(&app);
    }
    const auto total = static_cast<std::uint32_t>(untracked.size());
    for (std::uint32_t done = 0; done < total; ++done) {
        const ConsoleApp& app = *untracked[done];
        VQ_TRY(set_job_progress(ctx, done, total, app.name));
        ProjectAdd request;
        request.store = store;
        request.app_id_or_url = app.id;
        request.kind = AppKind::mine;
        auto added = add_project(engine, request);
        if (!added && added.error().code != codes::conflict) return unexpected(added.error());
    }
    return set_job_progress(ctx, total, total);
}

ApiStatus name_upload_body(Engine&, JobContext& ctx, JobTask task) {
    return run_name_upload(ctx, std::get<tasks::NameUpload>(task.value));
}

ApiStatus publish_body(Engine&, JobContext& ctx, JobTask task) {
    return run_publish(ctx, std::get<tasks::Publish>(task.value));
}

ApiStatus optimizer_review_body(Engine&, JobContext& ctx, JobTask task) {
    return run_final_review(ctx, std::get<tasks::OptimizerReview>(task.value));
}

// A new copy is reviewed once it is stored.
ApiStatus optimizer_copy_body(Engine& engine, JobContext& ctx, JobTask task) {
    const auto& copy = std::get<tasks::OptimizerCopy>(task.value);
    ApiStatus result = run_copy_rewrite(ctx, copy);
    if (result) queue_final_review(engine, copy.project_id, {ReviewPart::copy});
    return result;
}

// The options runs; their outcome is written back to the document whatever it is.
ApiStatus optimizer_start_body(Engine& engine, JobContext& ctx, JobTask task) {
    const auto& start = std::get<tasks::OptimizerStart>(task.value);
    ApiStatus result = run_optimizer_start(ctx, start);
    record_optimizer_outcome(engine, start.project_id, OptimizerRunKind::start, result);
    return result;
}

ApiStatus optimizer_more_body(Engine& engine, JobContext& ctx, JobTask task) {
    const auto& more = std::get<tasks::OptimizerMore>(task.value);
    ApiStatus result = run_optimizer_more(ctx, more);
    record_optimizer_outcome(engine, more.project_id, OptimizerRunKind::more, result);
    return result;
}

// A localization that ended well is followed by one final review of everything it wrote.
ApiStatus optimizer_localize_body(Engine& engine, JobContext& ctx, JobTask task) {
    const auto& localize = std::get<tasks::OptimizerLocalize>(task.value);
    ApiStatus result = run_optimizer_localize(engine, ctx, localize);
    record_optimizer_outcome(engine, localize.project_id, OptimizerRunKind::localize, result);
    if (result) {
        queue_final_review(engine, localize.project_id,
                           {ReviewPart::names, ReviewPart::keywords, ReviewPart::copy});
    }
    return result;
}

// Bodies that later work connects: until then a job of this task fails and says why.
JobBody missing_body(std::size_t index) {
    return [index](Engine&, JobContext&, JobTask) -> ApiStatus {
        return unexpected(api_error(
            codes::unsupported,
            "this version cannot run \"" + std::string(job_task_tags()[index]) + "\" jobs yet"));
    };
}

}  // namespace

JobBody builtin_job_body(std::size_t task_index) {
    if (task_index == JobTask{tasks::SearchTerms{}}.index()) return search_terms_body;
    if (task_index == JobTask{tasks::Check{}}.index()) return check_body;
    if (task_index == JobTask{tasks::RefreshListing{}}.index()) return refresh_listing_body;
    if (task_index == JobTask{tasks::Localize{}}.index()) return localize_body;
    if (task_index == JobTask{tasks::Suggest{}}.index()) return suggest_body;
    if (task_index == JobTask{tasks::AddAll{}}.index()) return add_all_body;
    if (task_index == JobTask{tasks::NameUpload{}}.index()) return name_upload_body;
    if (task_index == JobTask{tasks::Publish{}}.index()) return publish_body;
    if (task_index == JobTask{tasks::OptimizerReview{}}.index()) return optimizer_review_body;
    if (task_index == JobTask{tasks::OptimizerCopy{}}.index()) return optimizer_copy_body;
    if (task_index == JobTask{tasks::OptimizerStart{}}.index()) return optimizer_start_body;
    if (task_index == JobTask{tasks::OptimizerMore{}}.index()) return optimizer_more_body;
    if (task_index == JobTask{tasks::OptimizerLocalize{}}.index()) return optimizer_localize_body;
    return missing_body(task_index);
}

}  // namespace vorlaquin::engine
