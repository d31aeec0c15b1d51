#include "vorlaquin/storage/pricing.hpp"

#include "vorlaquin/base/json.hpp"

namespace vorlaquin::storage {
namespace {

constexpr std::string_view prune_sql =
    "DELETE FROM pricing_runs WHERE project_id = ?1 AND id NOT IN (SELECT id FROM pricing_runs "
    "WHERE project_id = ?1 ORDER BY created_at DESC, id DESC LIMIT ?2)";

StorageResult<PricingRunRow> run_row(const Row& row) {
    PricingRunRow r;
    Json report;
    VQ_TRY(row.read(0, r.id, report, r.created_at));
    r.report = to_compact_json(report);
    return r;
}

}  // namespace

StorageResult<std::optional<Json>> read_pricing_plan(Connection& conn, std::int64_t project_id) {
    return query_optional(conn, "SELECT plan FROM pricing_plans WHERE project_id = ?1",
                          first_column<Json>, project_id);
}

Status upsert_pricing_plan(Connection& conn, std::int64_t project_id, const Json& plan,
                           UtcTime now) {
    VQ_TRY(execute(conn,
                   "INSERT INTO pricing_plans (project_id, plan, updated_at) VALUES (?1, ?2, ?3) "
                   "ON CONFLICT (project_id) DO UPDATE SET plan = excluded.plan, "
                   "updated_at = excluded.updated_at",
                   project_id, plan, now));
    return {};
}

StorageResult<std::int64_t> insert_pricing_run(Connection& conn, std::int64_t project_id,
                                               const Json& report, UtcTime now) {
    VQ_TRY(execute(conn,
                   "INSERT INTO pricing_runs (project_id, report, created_at) VALUES (?1, ?2, ?3)",
                   project_id, report, now));
    const auto id = conn.last_insert_rowid();
    VQ_TRY(execute(conn, prune_sql, project_id, pricing_runs_kept));
    return id;
}

StorageResult<std::optional<PricingRunRow>> read_latest_pricing_run(Connection& conn,
                                                                    std::int64_t project_id) {
    return query_optional(conn,
                          "SELECT id, report, created_at FROM pricing_runs WHERE project_id = ?1 "
                          "ORDER BY created_at DESC, id DESC LIMIT 1",
                          run_row, project_id);
}

}  // namespace vorlaquin::storage
