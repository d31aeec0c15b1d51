#include "vorlaquin/engine/consoles/workflow_calls.hpp"

#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/popularity/registry.hpp"

namespace vorlaquin::engine {

ApiError workflow_not_available(std::string_view name) {
    return api_error(codes::unsupported, std::string(name) + " is not available yet");
}

ApiStatus sync_project_console(Engine& engine, const storage::ProjectRow& project) {
    const auto& hook = engine.connection_workflows.sync_project_console;
    if (!hook) return unexpected(workflow_not_available("sync_project_console"));
    return hook(engine, project);
}

ApiResult<std::int64_t> sync_store_analytics(Engine& engine, std::string_view project_id) {
    const auto& hook = engine.connection_workflows.sync_store_analytics;
    if (!hook) return unexpected(workflow_not_available("sync_store_analytics"));
    return hook(engine, project_id);
}

ApiResult<popularity::PopularityProviders> build_popularity_provider(
    Engine& engine, const PopularityCredentials& credentials) {
    const auto& hook = engine.connection_workflows.build_popularity_provider;
    if (!hook) return add_popularity_source(engine, {}, credentials);
    return hook(engine, credentials);
}

ApiStatus fetch_project_popularity(Engine& engine, std::string_view file_name,
                                   std::string_view content, Store store,
                                   std::optional<std::int64_t> project_id,
                                   std::optional<std::string_view> country) {
    const auto& hook = engine.connection_workflows.fetch_project_popularity;
    if (!hook) {
        VQ_TRY(import_popularity_file(engine, file_name, content, store, project_id, country));
        return {};
    }
    return hook(engine, file_name, content, store, project_id, country);
}

}  // namespace vorlaquin::engine
