#include "vorlaquin/storage/folders.hpp"

#include "vorlaquin/base/text.hpp"

namespace vorlaquin::storage {
namespace {

const std::string select_folder = "SELECT " + std::string(folder_columns) + " FROM folders";
const std::string read_sql = select_folder + " WHERE id = ?1";
const std::string list_sql = select_folder + " ORDER BY position, id";

constexpr std::string_view insert_sql =
    "INSERT INTO folders (name, position, created_at, updated_at) VALUES (?1, (SELECT "
    "COALESCE(MAX(position), -1) + 1 FROM folders), ?2, ?2)";
constexpr std::string_view rename_sql =
    "UPDATE folders SET name = ?2, updated_at = ?3 WHERE id = ?1";
constexpr std::string_view delete_sql = "DELETE FROM folders WHERE id = ?1";

StorageResult<std::string> required_name(std::string_view name) {
    auto trimmed = trim_unicode(name);
    if (trimmed.empty()) return unexpected(empty_text_error("folder name"));
    return std::string(trimmed);
}

StorageResult<Folder> folder_row(const Row& row) {
    return folder_from_row(row);
}

}  // namespace

StorageResult<Folder> folder_from_row(const Row& row, int first) {
    Folder f;
    VQ_TRY(row.read(first, f.id, f.name, f.position, f.created_at, f.updated_at));
    return f;
}

StorageResult<Folder> insert_folder(Connection& conn, std::string_view name, UtcTime now) {
    const auto trimmed = VQ_TRY(required_name(name));
    VQ_TRY(execute(conn, insert_sql, trimmed, now));
    return read_folder(conn, conn.last_insert_rowid());
}

StorageResult<Folder> rename_folder(Connection& conn, std::int64_t id, std::string_view name,
                                    UtcTime now) {
    const auto trimmed = VQ_TRY(required_name(name));
    if (VQ_TRY(execute(conn, rename_sql, id, trimmed, now)) == 0) {
        return unexpected(StorageError::not_found("folder", id));
    }
    return read_folder(conn, id);
}

Status delete_folder(Connection& conn, std::int64_t id) {
    if (VQ_TRY(execute(conn, delete_sql, id)) == 0) {
        return unexpected(StorageError::not_found("folder", id));
    }
    return {};
}

StorageResult<Folder> read_folder(Connection& conn, std::int64_t id) {
    return found_or(query_optional(conn, read_sql, folder_row, id), "folder", id);
}

StorageResult<std::vector<Folder>> list_folders(Connection& conn) {
    return query_list(conn, list_sql, folder_row);
}

}  // namespace vorlaquin::storage
