#include "vorlaquin/storage/listing_changes.hpp"

#include "history_common.hpp"

namespace vorlaquin::storage {
namespace {

const std::string list_sql = history_common::select_sql(
    listing_change_columns, "FROM listing_changes ORDER BY created_at DESC, id DESC LIMIT ?1");

constexpr std::string_view insert_sql =
    "INSERT INTO listing_changes (project_id, locale, field, old_value, new_value, created_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6)";

}  // namespace

StorageResult<ListingChange> listing_change_from_row(const Row& row, int first) {
    ListingChange c;
    VQ_TRY(row.read(first, c.id, c.project_id, c.locale, c.field, c.old_value, c.new_value,
                    c.created_at, c.seen_at));
    return c;
}

StorageResult<std::int64_t> insert_listing_change(Connection& conn, std::int64_t project_id,
                                                  std::string_view locale, std::string_view field,
                                                  const std::optional<std::string>& old_value,
                                                  const std::optional<std::string>& new_value,
                                                  UtcTime created_at) {
    VQ_TRY(execute(conn, insert_sql, project_id, locale, field, old_value, new_value, created_at));
    return conn.last_insert_rowid();
}

StorageResult<std::vector<ListingChange>> list_recent_listing_changes(Connection& conn,
                                                                      std::uint32_t limit) {
    return query_list(
        conn, list_sql, [](const Row& r) { return listing_change_from_row(r); },
        std::int64_t{limit});
}

Status mark_listing_changes_seen(Connection& conn, UtcTime seen_at) {
    VQ_TRY(execute(conn, "UPDATE listing_changes SET seen_at = ?1 WHERE seen_at IS NULL", seen_at));
    return {};
}

}  // namespace vorlaquin::storage
