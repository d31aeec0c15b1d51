#include "vorlaquin/engine/queries/waiting_queries.hpp"

#include "vorlaquin/engine/consoles/workflow_calls.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/search_terms/view.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {

namespace {

void install_generic_words(Engine& engine) {
    if (engine.data_bundle) (void)current_audit_tables(*engine.data_bundle);
}

// The project named by the id text: the id's own error, then not_found for a missing project.
ApiStatus check_project(Engine& engine, std::string_view project_id) {
    const std::int64_t id = VQ_TRY(parse_id("project", project_id));
    VQ_TRY(with_db(engine,
                   [&](storage::Connection& conn) { return storage::read_project(conn, id); }));
    return {};
}

}  // namespace

ApiStatus get_pricing(Engine& engine, bool, std::string_view project_id) {
    install_generic_words(engine);
    VQ_TRY(check_project(engine, project_id));
    return unexpected(workflow_not_available("get_pricing"));
}

ApiStatus get_product_pages(Engine& engine, bool, std::string_view project_id) {
    install_generic_words(engine);
    VQ_TRY(check_project(engine, project_id));
    return unexpected(workflow_not_available("get_product_pages"));
}

ApiStatus get_apple_ads(Engine& engine, std::optional<std::uint32_t> days,
                        std::optional<std::string_view>, std::string_view project_id) {
    install_generic_words(engine);
    VQ_TRY(parse_id("project", project_id));
    VQ_TRY(check_search_terms_window(days));
    VQ_TRY(check_project(engine, project_id));
    return unexpected(workflow_not_available("get_apple_ads"));
}

ApiStatus get_ads_bids(Engine&, const std::optional<std::vector<std::string>>&,
                       std::optional<std::string_view>, std::string_view, std::string_view) {
    return unexpected(workflow_not_available("get_ads_bids"));
}

ApiStatus screenshots_import(Engine& engine, std::optional<std::string_view>,
                             std::string_view project_id) {
    VQ_TRY(check_project(engine, project_id));
    return unexpected(workflow_not_available("screenshots_import"));
}

ApiStatus import_preview(Engine&, ImportFormat, std::string_view, std::string_view) {
    return unexpected(workflow_not_available("import_preview"));
}

}  // namespace vorlaquin::engine
