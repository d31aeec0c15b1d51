#include <nlohmann/json.hpp>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/engine/commands/gate.hpp"
#include "vorlaquin/engine/consoles/credentials.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/optimizer/document.hpp"
#include "vorlaquin/engine/projects/project_services.hpp"
#include "vorlaquin/engine/publish/publish_job.hpp"

namespace vorlaquin::engine {

HandlerResult run_optimizer_publish(Engine& engine, const OptimizerPublish& command,
                                    CommandOrigin origin) {
    storage::ProjectRow project = VQ_TRY(resolve_project(engine, command.project_id));
    VQ_TRY(project_console_account(engine, project));
    auto [locales, fields] = VQ_TRY(check_listing_fields(command.locales, command.fields));
    tasks::Publish task{project.id, command.version_string, locales, fields, std::nullopt};
    if (origin == CommandOrigin::agent) {
        const OptimizerDoc doc = VQ_TRY(load_optimizer_doc(engine, project.id));
        const PublishPlan plan =
            VQ_TRY(plan_publish(doc, project.store, PublishSelection{locales, fields}));
        const nlohmann::json content =
            publish_approval_content(project.store, plan, command.version_string);
        VQ_TRY(await_owner_confirmation(
            engine, ConfirmRequest{"optimizer.publish", publish_approval_summary(project, content)}));
        log_event(LogLevel::info, "engine::commands", "agent publish approved by the user",
                  {{"project", std::to_string(project.id)}});
        task.approval_digest = publish_approval_digest(content);
    }
    project = VQ_TRY(resolve_project(engine, command.project_id));
    task.project_id = project.id;
    VQ_TRY(enqueue_job(engine, JobTask{std::move(task)}));
    return changed({project.id});
}

}  // namespace vorlaquin::engine
