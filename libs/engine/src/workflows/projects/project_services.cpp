#include "vorlaquin/engine/projects/project_services.hpp"

#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/job_task.hpp"
#include "vorlaquin/engine/jobs.hpp"

namespace vorlaquin::engine {

using storage::Connection;

ApiResult<storage::ProjectRow> resolve_project(Engine& engine, std::string_view project_id) {
    const std::int64_t id = VQ_TRY(parse_id("project", project_id));
    return load_project(engine, id);
}

ApiResult<storage::ProjectRow> load_project(Engine& engine, std::int64_t id) {
    return with_db(engine, [&](Connection& conn) { return storage::read_project(conn, id); });
}

ApiResult<std::optional<storage::ProjectRow>> find_tracking_project(Engine& engine, Store store,
                                                                    std::string_view store_app_id) {
    return with_db(engine, [&](Connection& conn) {
        return storage::find_project_by_app(conn, store, store_app_id);
    });
}

ApiResult<std::vector<storage::KeywordRow>> load_project_keywords(Engine& engine,
                                                                  std::int64_t project_id) {
    return with_db(engine,
                   [&](Connection& conn) { return storage::list_keywords(conn, project_id); });
}

std::optional<std::string> listing_title(std::optional<rules::Listing> listing) {
    if (!listing) return std::nullopt;
    return std::move(listing->title);
}

ApiResult<ListingPublishLists> check_listing_fields(
    std::optional<std::vector<std::string>> locales,
    std::optional<std::vector<std::string>> fields) {
    if (fields) {
        if (auto unknown = first_unknown_listing_field(*fields)) {
            return unexpected(api_error_invalid_input("unknown field '" + *unknown + "'"));
        }
    }
    return ListingPublishLists{std::move(locales), std::move(fields)};
}

}  // namespace vorlaquin::engine
