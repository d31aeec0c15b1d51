#include "vorlaquin/engine/commands/projects.hpp"

#include "vorlaquin/engine/ai/ai_task.hpp"
#include "app_refs.hpp"
#include "project_edit.hpp"
#include "project_records.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/jobs.hpp"

namespace vorlaquin::engine {

namespace {

using storage::Connection;
using storage::ProjectKind;
using storage::StorageResult;

// What a new app idea is called until its brainstorm job names it.
constexpr std::string_view kNewIdeaName = "New idea";

}  // namespace

HandlerResult run_command(Engine& engine, const ProjectAdd& command) {
    return changed({VQ_TRY(add_project(engine, command))});
}

HandlerResult run_command(Engine& engine, const ProjectAddAll& command) {
    VQ_TRY(enqueue_job(engine, JobTask{tasks::AddAll{command.store}}));
    return changed({});
}

HandlerResult run_command(Engine& engine, const ProjectLink& command) {
    const std::int64_t id = VQ_TRY(parse_id("project", command.id));
    const auto project =
        VQ_TRY(with_db(engine, [&](Connection& conn) { return storage::read_project(conn, id); }));
    if (project.kind != ProjectKind::brainstorm) {
        return unexpected(api_error_invalid_input("this project already has an app"));
    }
    const AppRef app = VQ_TRY(parse_app_ref(project.store, command.app_id_or_url));
    const UtcTime now = engine.clock().now();
    const ProjectKind kind = project_kind(command.kind);
    // The tracking check and the link share one hold of the lock, so two links of one app cannot
    // both pass the check.
    VQ_TRY(with_db(engine, [&](Connection& conn) -> StorageResult<storage::ProjectRow> {
        if (auto tracking = VQ_TRY(storage::find_project_by_app(conn, project.store, app.id))) {
            return unexpected(
                storage::StorageError::conflict(already_tracked_error(*tracking).message));
        }
        return storage::link_project_app(conn, id, app.id, kind, now);
    }));
    VQ_TRY(enqueue_job(engine, JobTask{tasks::SetupProject{id, false, std::nullopt}}));
    publish_state_changed(engine, {id});
    return changed({id});
}

HandlerResult run_command(Engine& engine, const ProjectBrainstorm& command) {
    VQ_TRY(prepare_ai_task(engine, std::nullopt));
    const std::string_view brief = trim_unicode(command.brief);
    if (brief.empty()) return unexpected(api_error_invalid_input("describe the app idea first"));
    const auto markets = VQ_TRY(
        project_markets_or_default(engine, command.store, command.markets, kDefaultMainCountry));
    auto fields =
        storage::new_project_row(command.store, ProjectKind::brainstorm, std::string(kNewIdeaName),
                                 std::string(kDefaultMainCountry));
    fields.brief = std::string(brief);
    const auto project =
        VQ_TRY(insert_project_with_markets(engine, fields, engine.clock().now(), markets));
    VQ_TRY(enqueue_job(engine, JobTask{tasks::Brainstorm{project.id}}));
    publish_state_changed(engine, {});
    return changed({project.id});
}

}  // namespace vorlaquin::engine
