#include "vorlaquin/engine/queries/console_queries.hpp"

#include "vorlaquin/console-apple/versions.hpp"
#include "vorlaquin/engine/consoles/console_clients.hpp"
#include "vorlaquin/engine/consoles/credentials.hpp"
#include "vorlaquin/engine/consoles/workflow_calls.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {

ApiResult<NextVersion> next_version(Engine& engine, std::string_view project_id) {
    if (engine.data_bundle) (void)current_audit_tables(*engine.data_bundle);
    const std::int64_t id = VQ_TRY(parse_id("project", project_id));
    const auto project = VQ_TRY(with_db(
        engine, [&](storage::Connection& conn) { return storage::read_project(conn, id); }));
    if (project.store == Store::google) return NextVersion{};

    const auto account = VQ_TRY(project_console_account(engine, project));
    const auto client = VQ_TRY(apple_console_client(engine, account.keychain_ref));
    auto versions =
        console_apple::list_app_store_versions(*client, project.store_app_id.value_or(""));
    if (!versions) return unexpected(asc_error_to_api(std::move(versions).error()));
    NextVersion next;
    if (const auto editable = console_apple::editable_version(*versions)) {
        next.editable = editable->version_string;
    }
    next.suggested = console_apple::next_version_string(*versions);
    return next;
}

ApiStatus console_apps(Engine& engine, Store) {
    if (engine.data_bundle) (void)current_audit_tables(*engine.data_bundle);
    return unexpected(workflow_not_available("console_apps"));
}

}  // namespace vorlaquin::engine
