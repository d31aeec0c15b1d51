#include "vorlaquin/storage/audit_scores.hpp"

#include <algorithm>

namespace vorlaquin::storage {
namespace {

constexpr std::string_view old_scale_sql =
    "SELECT day, total FROM audit_scores WHERE project_id = ?1 AND scale < ?2 "
    "ORDER BY day DESC LIMIT 1";
constexpr std::string_view rebase_sql =
    "UPDATE audit_scores SET total = MAX(0, MIN(100, total + ?3)), scale = ?2 "
    "WHERE project_id = ?1 AND scale < ?2";
constexpr std::string_view before_sql =
    "SELECT day, total FROM audit_scores WHERE project_id = ?1 AND day < ?2 AND scale = ?3 "
    "ORDER BY day DESC LIMIT 1";
constexpr std::string_view upsert_sql =
    "INSERT INTO audit_scores (project_id, day, total, scale) VALUES (?1, ?2, ?3, ?4) "
    "ON CONFLICT (project_id, day) DO UPDATE SET total = excluded.total, scale = excluded.scale";
constexpr std::string_view list_sql =
    "SELECT day, total FROM audit_scores WHERE project_id = ?1 AND scale = ?3 "
    "ORDER BY day DESC LIMIT ?2";

// Every read of points goes through the statement cache and the one row reader.
template <class... A>
StorageResult<std::vector<AuditScorePoint>> query_audit_scores(Connection& conn,
                                                               std::string_view sql,
                                                               const A&... args) {
    return query_list(conn, sql, audit_score_from_row, args...);
}

StorageResult<std::optional<AuditScorePoint>> first_point(
    StorageResult<std::vector<AuditScorePoint>> points) {
    if (!points) return unexpected(std::move(points).error());
    if (points->empty()) return std::optional<AuditScorePoint>{};
    return std::optional<AuditScorePoint>{points->front()};
}

}  // namespace

StorageResult<AuditScorePoint> audit_score_from_row(const Row& row) {
    AuditScorePoint p;
    VQ_TRY(row.read(0, p.day, p.total));
    return p;
}

StorageResult<std::optional<AuditScorePoint>> read_old_scale_audit_score(Connection& conn,
                                                                         std::int64_t project_id) {
    return first_point(query_audit_scores(conn, old_scale_sql, project_id, current_audit_scale));
}

StorageResult<std::int64_t> rebase_audit_scores(Connection& conn, std::int64_t project_id,
                                                std::int32_t delta) {
    return execute(conn, rebase_sql, project_id, current_audit_scale, delta);
}

StorageResult<std::optional<AuditScorePoint>> read_audit_score_before(Connection& conn,
                                                                      std::int64_t project_id,
                                                                      Day day) {
    return first_point(query_audit_scores(conn, before_sql, project_id, day, current_audit_scale));
}

StorageResult<std::int64_t> upsert_audit_score(Connection& conn, std::int64_t project_id, Day day,
                                               std::uint8_t total) {
    return execute(conn, upsert_sql, project_id, day, total, current_audit_scale);
}

StorageResult<std::vector<AuditScorePoint>> list_audit_scores(Connection& conn,
                                                              std::int64_t project_id,
                                                              std::int32_t limit) {
    auto points =
        VQ_TRY(query_audit_scores(conn, list_sql, project_id, limit, current_audit_scale));
    std::reverse(points.begin(), points.end());
    return points;
}

}  // namespace vorlaquin::storage
