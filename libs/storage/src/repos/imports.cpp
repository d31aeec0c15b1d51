#include "vorlaquin/storage/imports.hpp"

#include "history_common.hpp"
#include "vorlaquin/base/json.hpp"

namespace vorlaquin::storage {
namespace {

const std::string read_sql =
    history_common::select_sql(import_columns, "FROM imports WHERE id = ?1");
const std::string recent_sql =
    history_common::select_sql(import_columns, "FROM imports ORDER BY id DESC LIMIT ?1");

constexpr std::string_view insert_sql =
    "INSERT INTO imports (format, path, folder_id, created_at) VALUES (?1, ?2, ?3, ?4)";
constexpr std::string_view finish_sql =
    "UPDATE imports SET state = 'done', summary = ?2, finished_at = ?3 "
    "WHERE id = ?1 AND state IN ('pending', 'running')";
constexpr std::string_view fail_sql =
    "UPDATE imports SET state = 'failed', error = ?2, finished_at = ?3 "
    "WHERE id = ?1 AND state IN ('pending', 'running')";

StorageResult<ImportRow> import_row(const Row& row) {
    return import_from_row(row);
}

// Runs a closing update guarded by the open states; when it changed nothing the row is missing
// (NotFound) or already closed (Conflict naming its state).
template <class V>
StorageResult<ImportRow> settle_import(Connection& conn, std::string_view sql, std::int64_t id,
                                       const V& value, UtcTime now) {
    const auto changed = VQ_TRY(execute(conn, sql, id, value, now));
    auto row = VQ_TRY(read_import(conn, id));
    if (changed > 0) return row;
    return unexpected(StorageError::conflict("import " + std::to_string(id) + " is " +
                                             std::string(enum_text(row.state))));
}

}  // namespace

StorageResult<ImportRow> import_from_row(const Row& row, int first) {
    ImportRow r;
    std::optional<Json> summary;
    VQ_TRY(row.read(first, r.id, r.format, r.path, r.folder_id, r.state, r.rows_total,
                    r.rows_imported, summary, r.error, r.created_at, r.finished_at));
    if (summary) r.summary = to_compact_json(*summary);
    return r;
}

StorageResult<ImportRow> insert_import(Connection& conn, ImportFormat format, std::string_view path,
                                       UtcTime now) {
    const auto trimmed = trim_unicode(path);
    if (trimmed.empty()) return unexpected(empty_text_error("import path"));
    VQ_TRY(execute(conn, insert_sql, format, trimmed, std::nullopt, now));
    return read_import(conn, conn.last_insert_rowid());
}

StorageResult<ImportRow> finish_import(Connection& conn, std::int64_t id, const Json& summary,
                                       UtcTime now) {
    return settle_import(conn, finish_sql, id, summary, now);
}

StorageResult<ImportRow> fail_import(Connection& conn, std::int64_t id, std::string_view error,
                                     UtcTime now) {
    return settle_import(conn, fail_sql, id, error, now);
}

StorageResult<ImportRow> read_import(Connection& conn, std::int64_t id) {
    return found_or(query_optional(conn, read_sql, import_row, id), "import", id);
}

StorageResult<std::vector<ImportRow>> list_recent_imports(Connection& conn) {
    return query_list(conn, recent_sql, import_row, std::int64_t{1});
}

}  // namespace vorlaquin::storage
