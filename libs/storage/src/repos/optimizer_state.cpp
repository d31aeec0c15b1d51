#include "vorlaquin/storage/optimizer_state.hpp"

#include "vorlaquin/base/json.hpp"

namespace vorlaquin::storage {
namespace {

const std::string read_sql = "SELECT " + std::string(optimizer_state_columns) +
                             " FROM optimizer_state WHERE project_id = ?1";

// ?6 is the revision the save read: a row changed since then is left alone.
constexpr std::string_view save_sql =
    "INSERT INTO optimizer_state (project_id, schema_version, revision, state, updated_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (project_id) DO UPDATE SET schema_version = "
    "excluded.schema_version, revision = excluded.revision, state = excluded.state, updated_at = "
    "excluded.updated_at WHERE optimizer_state.revision = ?6";

constexpr std::string_view delete_sql = "DELETE FROM optimizer_state WHERE project_id = ?1";

StorageResult<OptimizerStateRow> optimizer_state_row(const Row& row) {
    return optimizer_state_from_row(row);
}

}  // namespace

StorageResult<OptimizerStateRow> optimizer_state_from_row(const Row& row, int first) {
    OptimizerStateRow r;
    Json document;
    VQ_TRY(row.read(first, r.project_id, r.schema_version, r.revision, document, r.updated_at));
    r.state = to_compact_json(document);
    return r;
}

StorageResult<std::optional<OptimizerStateRow>> read_optimizer_state(Connection& conn,
                                                                     std::int64_t project_id) {
    return query_optional(conn, read_sql, optimizer_state_row, project_id);
}

StorageResult<OptimizerStateRow> save_optimizer_state(Connection& conn, std::int64_t project_id,
                                                      const Json& document, UtcTime now) {
    const auto stored = VQ_TRY(read_optimizer_state(conn, project_id));
    const std::uint64_t read_revision = stored ? stored->revision : 0;
    VQ_TRY(execute(conn, save_sql, project_id, optimizer_state_format, read_revision + 1,
                   to_compact_json(document), now, read_revision));
    return found_or(read_optimizer_state(conn, project_id), "optimizer state", project_id);
}

StorageResult<bool> delete_optimizer_state(Connection& conn, std::int64_t project_id) {
    return VQ_TRY(execute(conn, delete_sql, project_id)) > 0;
}

}  // namespace vorlaquin::storage
