#include "vorlaquin/storage/projects.hpp"

#include <algorithm>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/storage/db_handle.hpp"

namespace vorlaquin::storage {

namespace {

constexpr std::size_t brief_limit = 4000;

const std::string select_by_id =
    "SELECT " + std::string(project_columns) + " FROM projects WHERE id = ?1";
const std::string select_by_app = "SELECT " + std::string(project_columns) +
                                  " FROM projects WHERE store = ?1 AND store_app_id = ?2";
const std::string select_all =
    "SELECT " + std::string(project_columns) +
    " FROM projects ORDER BY folder_id IS NOT NULL, folder_id, position, id";

constexpr std::string_view insert_sql =
    "INSERT INTO projects (store, store_app_id, kind, name, developer, icon_url, store_url, genre, "
    "brief, tagline, main_country, console_account_id, folder_id, position, created_at, "
    "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, "
    "(SELECT COALESCE(MAX(position), -1) + 1 FROM projects WHERE folder_id IS ?13), ?14, ?14)";

constexpr std::string_view update_sql =
    "UPDATE projects SET name = ?2, developer = ?3, icon_url = ?4, store_url = ?5, genre = ?6, "
    "brief = ?7, tagline = ?8, main_country = ?9, auto_check = ?10, console_account_id = ?11, "
    "updated_at = ?12, kind = ?13 WHERE id = ?1";

StorageResult<std::string> required_name(std::string_view name) {
    auto trimmed = trim_unicode(name);
    if (trimmed.empty()) return unexpected(empty_text_error("project name"));
    return std::string(trimmed);
}

Status check_brief(const std::optional<std::string>& brief) {
    if (brief && char_count(*brief) > brief_limit) {
        return unexpected(StorageError::invalid_input("brief exceeds " +
                                                      std::to_string(brief_limit) + " characters"));
    }
    return {};
}

}  // namespace

StorageResult<ProjectRow> project_from_row(const Row& row, int first) {
    ProjectRow p;
    VQ_TRY(row.read(first, p.id, p.store, p.store_app_id, p.kind, p.name, p.developer, p.icon_url,
                    p.store_url, p.genre, p.brief, p.tagline, p.main_country, p.auto_check,
                    p.console_account_id, p.folder_id, p.position, p.last_checked_at, p.created_at,
                    p.updated_at));
    return p;
}

namespace {
StorageResult<ProjectRow> project_row(const Row& row) {
    return project_from_row(row);
}
}  // namespace

NewProject new_project_row(Store store, ProjectKind kind, std::string name,
                           std::string main_country) {
    NewProject p;
    p.store = store;
    p.kind = kind;
    p.name = std::move(name);
    p.main_country = std::move(main_country);
    return p;
}

StorageResult<std::optional<ProjectRow>> find_project_by_app(Connection& conn, Store store,
                                                             std::string_view store_app_id) {
    return query_optional(conn, select_by_app, project_row, store, store_app_id);
}

StorageResult<ProjectRow> read_project(Connection& conn, std::int64_t id) {
    return found_or(query_optional(conn, select_by_id, project_row, id), "project", id);
}

StorageResult<std::vector<ProjectRow>> list_projects(Connection& conn) {
    return query_list(conn, select_all, project_row);
}

StorageResult<ProjectRow> insert_project(Connection& conn, const NewProject& p, UtcTime now) {
    auto name = VQ_TRY(required_name(p.name));
    auto country = VQ_TRY(validate_country(p.main_country));
    VQ_TRY(check_brief(p.brief));
    if (p.kind == ProjectKind::brainstorm && p.store_app_id) {
        return unexpected(StorageError::invalid_input("brainstorm projects have no store app id"));
    }
    if (p.kind != ProjectKind::brainstorm && !p.store_app_id) {
        return unexpected(StorageError::invalid_input("app projects need a store app id"));
    }
    VQ_TRY(execute(conn, insert_sql, p.store, p.store_app_id, p.kind, name, p.developer, p.icon_url,
                   p.store_url, p.genre, p.brief, p.tagline, country, p.console_account_id,
                   p.folder_id, now));
    return read_project(conn, conn.last_insert_rowid());
}

StorageResult<ProjectRow> update_project_row(Connection& conn, std::int64_t id,
                                             const ProjectPatch& patch, UtcTime now) {
    auto stored = VQ_TRY(read_project(conn, id));
    std::string name = patch.name ? VQ_TRY(required_name(*patch.name)) : stored.name;
    std::string country =
        patch.main_country ? VQ_TRY(validate_country(*patch.main_country)) : stored.main_country;
    auto brief = patch.brief.apply(stored.brief);
    VQ_TRY(check_brief(brief));
    ProjectKind kind = patch.kind.value_or(stored.kind);
    if (kind != stored.kind &&
        (kind == ProjectKind::brainstorm || stored.kind == ProjectKind::brainstorm)) {
        return unexpected(StorageError::invalid_input(
            "only an app with a store id switches between mine and competitor"));
    }
    VQ_TRY(execute(conn, update_sql, id, name, patch.developer.apply(stored.developer),
                   patch.icon_url.apply(stored.icon_url), patch.store_url.apply(stored.store_url),
                   patch.genre.apply(stored.genre), brief, patch.tagline.apply(stored.tagline),
                   country, patch.auto_check.value_or(stored.auto_check),
                   patch.console_account_id.apply(stored.console_account_id), now, kind));
    return read_project(conn, id);
}

Status delete_project(Connection& conn, std::int64_t id) {
    auto changed = VQ_TRY(execute(conn, "DELETE FROM projects WHERE id = ?1", id));
    if (changed == 0) return unexpected(StorageError::not_found("project", id));
    return {};
}

StorageResult<ProjectRow> link_project_app(Connection& conn, std::int64_t id,
                                           std::string_view store_app_id, ProjectKind kind,
                                           UtcTime now) {
    auto stored = VQ_TRY(read_project(conn, id));
    if (stored.kind != ProjectKind::brainstorm) {
        return unexpected(
            StorageError::invalid_input("only an app idea can be linked to a released app"));
    }
    auto app_id = trim_unicode(store_app_id);
    if (kind == ProjectKind::brainstorm || app_id.empty()) {
        return unexpected(
            StorageError::invalid_input("link to a released app as mine or competitor"));
    }
    VQ_TRY(execute(
        conn, "UPDATE projects SET store_app_id = ?2, kind = ?3, updated_at = ?4 WHERE id = ?1", id,
        app_id, kind, now));
    return read_project(conn, id);
}

Status set_project_checked_at(Connection& conn, std::int64_t id, UtcTime at) {
    auto changed =
        VQ_TRY(execute(conn, "UPDATE projects SET last_checked_at = ?2 WHERE id = ?1", id, at));
    if (changed == 0) return unexpected(StorageError::not_found("project", id));
    return {};
}

StorageResult<std::vector<std::string>> list_project_markets(Connection& conn,
                                                             std::int64_t project_id) {
    return query_list(conn,
                      "SELECT country FROM project_markets WHERE project_id = ?1 ORDER BY position",
                      first_column<std::string>, project_id);
}

StorageResult<std::vector<std::string>> replace_project_markets(
    Connection& conn, std::int64_t project_id, const std::vector<std::string>& countries) {
    VQ_TRY(read_project(conn, project_id));
    std::vector<std::string> kept;
    for (const auto& code : countries) {
        auto country = VQ_TRY(validate_country(code));
        if (std::find(kept.begin(), kept.end(), country) == kept.end()) {
            kept.push_back(std::move(country));
        }
    }
    return run_atomic(conn, [&](Connection& c) -> StorageResult<std::vector<std::string>> {
        VQ_TRY(execute(c, "DELETE FROM project_markets WHERE project_id = ?1", project_id));
        for (std::size_t i = 0; i < kept.size(); ++i) {
            VQ_TRY(execute_cached(
                c,
                "INSERT INTO project_markets (project_id, country, position) VALUES (?1, ?2, ?3)",
                project_id, kept[i], i));
        }
        return kept;
    });
}

}  // namespace vorlaquin::storage
