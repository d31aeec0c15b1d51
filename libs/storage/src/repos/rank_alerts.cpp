#include "vorlaquin/storage/rank_alerts.hpp"

#include "history_common.hpp"

namespace vorlaquin::storage {
namespace {

const std::string list_sql = history_common::select_sql(
    rank_alert_columns,
    "FROM rank_alerts WHERE project_id = ?1 ORDER BY day DESC, id DESC LIMIT ?2");
const std::string read_sql =
    history_common::select_sql(rank_alert_columns, "FROM rank_alerts WHERE id = ?1");

constexpr std::string_view insert_sql =
    "INSERT INTO rank_alerts (project_id, keyword_id, country, phrase, day, from_rank, to_rank, "
    "created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) "
    "ON CONFLICT (keyword_id, country, day) DO NOTHING";

StorageResult<RankAlertRow> alert_row(const Row& row) {
    return rank_alert_from_row(row);
}

}  // namespace

StorageResult<RankAlertRow> rank_alert_from_row(const Row& row, int first) {
    RankAlertRow a;
    VQ_TRY(row.read(first, a.id, a.project_id, a.keyword_id, a.country, a.phrase, a.day,
                    a.from_rank, a.to_rank, a.created_at, a.seen_at));
    return a;
}

StorageResult<std::vector<RankAlertRow>> list_project_rank_alerts(Connection& conn,
                                                                  std::int64_t project_id,
                                                                  std::uint32_t limit) {
    return query_list(conn, list_sql, alert_row, project_id, std::int64_t{limit});
}

StorageResult<RankAlertRow> read_rank_alert(Connection& conn, std::int64_t id) {
    return query_one(conn, read_sql, alert_row, id);
}

StorageResult<std::optional<RankAlertRow>> insert_rank_alert(
    Connection& conn, std::int64_t project_id, std::int64_t keyword_id, std::string_view country,
    std::string_view phrase, Day day, std::optional<std::uint32_t> from_rank,
    std::optional<std::uint32_t> to_rank, UtcTime created_at) {
    const auto added = VQ_TRY(execute(conn, insert_sql, project_id, keyword_id, country, phrase,
                                      day, from_rank, to_rank, created_at));
    if (added == 0) return std::optional<RankAlertRow>{};
    return std::optional<RankAlertRow>{VQ_TRY(read_rank_alert(conn, conn.last_insert_rowid()))};
}

StorageResult<std::int64_t> mark_rank_alert_seen(Connection& conn, std::int64_t id, UtcTime now) {
    return execute_cached(
        conn, "UPDATE rank_alerts SET seen_at = ?2 WHERE id = ?1 AND seen_at IS NULL", id, now);
}

}  // namespace vorlaquin::storage
