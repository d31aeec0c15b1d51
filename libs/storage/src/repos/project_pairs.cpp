#include "vorlaquin/storage/project_pairs.hpp"

#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::storage {
namespace {

constexpr std::string_view paired_sql =
    "SELECT CASE WHEN apple_id = ?1 THEN google_id ELSE apple_id END FROM project_pairs "
    "WHERE apple_id = ?1 OR google_id = ?1";
constexpr std::string_view link_sql =
    "INSERT INTO project_pairs (apple_id, google_id, created_at) VALUES (?1, ?2, ?3)";
constexpr std::string_view unlink_sql =
    "DELETE FROM project_pairs WHERE apple_id = ?1 OR google_id = ?1";
constexpr std::string_view dismiss_sql =
    "INSERT OR IGNORE INTO project_pair_dismissed (apple_id, google_id, created_at) "
    "VALUES (?1, ?2, ?3)";

StorageError refused(std::string_view message) {
    return StorageError::invalid_input(std::string(message));
}

}  // namespace

StorageResult<ProjectPair> validate_project_pair(Connection& conn, std::int64_t first,
                                                 std::int64_t second) {
    const auto a = VQ_TRY(read_project(conn, first));
    const auto b = VQ_TRY(read_project(conn, second));
    if (a.store == b.store) return unexpected(refused(pair_store_message));
    if (a.kind == ProjectKind::brainstorm || b.kind == ProjectKind::brainstorm) {
        return unexpected(refused(pair_brainstorm_message));
    }
    if (a.kind != b.kind) return unexpected(refused(pair_kind_message));
    return a.store == Store::apple ? ProjectPair{a.id, b.id} : ProjectPair{b.id, a.id};
}

StorageResult<ProjectPair> link_projects(Connection& conn, std::int64_t first, std::int64_t second,
                                         UtcTime now) {
    const auto pair = VQ_TRY(validate_project_pair(conn, first, second));
    if (VQ_TRY(paired_project(conn, pair.first)) || VQ_TRY(paired_project(conn, pair.second))) {
        return unexpected(refused(pair_taken_message));
    }
    VQ_TRY(execute(conn, link_sql, pair.first, pair.second, now));
    return pair;
}

StorageResult<std::optional<std::int64_t>> paired_project(Connection& conn,
                                                          std::int64_t project_id) {
    return query_optional(conn, paired_sql, first_column<std::int64_t>, project_id);
}

StorageResult<bool> unlink_project(Connection& conn, std::int64_t project_id) {
    return VQ_TRY(execute(conn, unlink_sql, project_id)) > 0;
}

Status dismiss_project_pair(Connection& conn, std::int64_t first, std::int64_t second,
                            UtcTime now) {
    const auto pair = VQ_TRY(validate_project_pair(conn, first, second));
    VQ_TRY(execute(conn, dismiss_sql, pair.first, pair.second, now));
    return {};
}

}  // namespace vorlaquin::storage
