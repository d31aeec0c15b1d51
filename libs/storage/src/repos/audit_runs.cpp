#include "vorlaquin/storage/audit_runs.hpp"

#include "vorlaquin/base/json.hpp"

namespace vorlaquin::storage {
namespace {

const std::string read_run_sql =
    "SELECT " + std::string(audit_run_columns) + " FROM audit_runs WHERE project_id = ?1";

constexpr std::string_view start_sql =
    "INSERT INTO audit_runs (project_id, job_id, options, status, phase, countries, started_at) "
    "VALUES (?1, ?2, ?3, 'running', 'start', ?4, ?5) ON CONFLICT (project_id) DO UPDATE SET "
    "job_id = excluded.job_id, options = excluded.options, countries = excluded.countries, "
    "started_at = excluded.started_at, status = 'running', phase = 'start', error = NULL, "
    "finished_at = NULL";
constexpr std::string_view finish_sql =
    "UPDATE audit_runs SET status = ?2, error = ?3, finished_at = ?4 WHERE project_id = ?1";
constexpr std::string_view countries_sql =
    "SELECT country, run_started_at, conclusion, facts, error, updated_at FROM audit_countries "
    "WHERE project_id = ?1 ORDER BY country";
constexpr std::string_view dismissed_sql =
    "SELECT app_id, name, icon_url, dismissed_at FROM audit_dismissed WHERE project_id = ?1 "
    "ORDER BY dismissed_at DESC, app_id";
constexpr std::string_view delete_dismissed_sql =
    "DELETE FROM audit_dismissed WHERE project_id = ?1 AND app_id = ?2";
constexpr std::string_view manual_sql =
    "SELECT app_id, app, added_at FROM audit_manual_competitors WHERE project_id = ?1 "
    "ORDER BY added_at, app_id";
constexpr std::string_view delete_manual_sql =
    "DELETE FROM audit_manual_competitors WHERE project_id = ?1 AND app_id = ?2";

// A JSON column as compact text, after checking that it parses.
Status read_json_text(const Row& row, int index, std::string& out) {
    Json value;
    VQ_TRY(read_column(row, index, value));
    out = to_compact_json(value);
    return {};
}

Status read_json_text(const Row& row, int index, std::optional<std::string>& out) {
    if (VQ_TRY(row.type(index)) == SqlType::null) {
        out.reset();
        return {};
    }
    out.emplace();
    return read_json_text(row, index, *out);
}

}  // namespace

AuditRunStatus audit_run_status_from_text(std::string_view text) {
    return enum_from_text<AuditRunStatus>(text).value_or(AuditRunStatus::failed);
}

StorageResult<AuditRunRow> audit_run_from_row(const Row& row, int first) {
    AuditRunRow r;
    std::string status;
    VQ_TRY(row.read(first, r.project_id, r.job_id));
    VQ_TRY(read_json_text(row, first + 2, r.options));
    VQ_TRY(row.read(first + 3, status, r.phase, r.countries));
    VQ_TRY(read_json_text(row, first + 6, r.summary));
    VQ_TRY(row.read(first + 7, r.error, r.started_at, r.finished_at));
    r.status = audit_run_status_from_text(status);
    return r;
}

Status start_audit_run(Connection& conn, std::int64_t project_id,
                       std::optional<std::int64_t> job_id, const Json& options,
                       const std::vector<std::string>& countries, UtcTime started_at) {
    VQ_TRY(execute(conn, start_sql, project_id, job_id, options, Json(countries), started_at));
    return {};
}

Status finish_audit_run(Connection& conn, std::int64_t project_id, AuditRunStatus status,
                        std::optional<std::string_view> error, UtcTime finished_at) {
    VQ_TRY(execute(conn, finish_sql, project_id, status, error, finished_at));
    return {};
}

StorageResult<std::optional<AuditRunRow>> read_audit_run(Connection& conn,
                                                         std::int64_t project_id) {
    return query_optional(
        conn, read_run_sql, [](const Row& row) { return audit_run_from_row(row); }, project_id);
}

StorageResult<std::vector<AuditCountryRow>> list_audit_countries(Connection& conn,
                                                                 std::int64_t project_id) {
    return query_list(
        conn, countries_sql,
        [](const Row& row) -> StorageResult<AuditCountryRow> {
            AuditCountryRow c;
            VQ_TRY(row.read(0, c.country, c.run_started_at));
            VQ_TRY(read_json_text(row, 2, c.conclusion));
            VQ_TRY(read_json_text(row, 3, c.facts));
            VQ_TRY(row.read(4, c.error, c.updated_at));
            return c;
        },
        project_id);
}

StorageResult<std::vector<AuditDismissedRow>> list_audit_dismissed(Connection& conn,
                                                                   std::int64_t project_id) {
    return query_list(
        conn, dismissed_sql,
        [](const Row& row) -> StorageResult<AuditDismissedRow> {
            AuditDismissedRow d;
            VQ_TRY(row.read(0, d.app_id, d.name, d.icon_url, d.dismissed_at));
            return d;
        },
        project_id);
}

StorageResult<bool> delete_audit_dismissal(Connection& conn, std::int64_t project_id,
                                           std::string_view app_id) {
    return VQ_TRY(execute(conn, delete_dismissed_sql, project_id, app_id)) > 0;
}

StorageResult<std::vector<ManualCompetitorRow>> list_audit_manual_competitors(
    Connection& conn, std::int64_t project_id) {
    return query_list(
        conn, manual_sql,
        [](const Row& row) -> StorageResult<ManualCompetitorRow> {
            ManualCompetitorRow m;
            VQ_TRY(row.read(0, m.app_id));
            VQ_TRY(read_json_text(row, 1, m.app));
            VQ_TRY(row.read(2, m.added_at));
            return m;
        },
        project_id);
}

StorageResult<bool> delete_audit_manual_competitor(Connection& conn, std::int64_t project_id,
                                                   std::string_view app_id) {
    return VQ_TRY(execute(conn, delete_manual_sql, project_id, app_id)) > 0;
}

}  // namespace vorlaquin::storage
