#include "vorlaquin/storage/store_analytics.hpp"

#include "history_common.hpp"
#include "vorlaquin/base/json.hpp"
#include "vorlaquin/storage/db_handle.hpp"

namespace vorlaquin::storage {
namespace {

constexpr std::string_view add_sql =
    "INSERT INTO store_analytics (project_id, day, source, country, impressions, page_views, "
    "downloads) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) "
    "ON CONFLICT (project_id, day, source, country) DO UPDATE SET "
    "impressions = impressions + excluded.impressions, "
    "page_views = page_views + excluded.page_views, downloads = downloads + excluded.downloads";
constexpr std::string_view delete_range_sql =
    "DELETE FROM store_analytics WHERE project_id = ?1 AND day >= ?2 AND day <= ?3";
const std::string list_sql = history_common::select_sql(
    store_analytics_columns,
    "FROM store_analytics WHERE project_id = ?1 AND day >= ?2 AND day <= ?3 "
    "ORDER BY day, source, country");
constexpr std::string_view sync_read_sql =
    "SELECT state, message, seen, synced_at FROM store_analytics_sync WHERE project_id = ?1";
constexpr std::string_view sync_save_sql =
    "INSERT INTO store_analytics_sync (project_id, state, message, seen, synced_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (project_id) DO UPDATE SET state = excluded.state, "
    "message = excluded.message, seen = excluded.seen, synced_at = excluded.synced_at";
constexpr std::string_view backfill_save_sql =
    "INSERT INTO store_analytics_backfill "
    "(project_id, state, request_id, cutoff_day, seen, message, requested_at, checked_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) ON CONFLICT (project_id) DO UPDATE SET "
    "state = excluded.state, request_id = excluded.request_id, cutoff_day = excluded.cutoff_day, "
    "seen = excluded.seen, message = excluded.message, requested_at = excluded.requested_at, "
    "checked_at = excluded.checked_at";
constexpr std::string_view backfill_read_sql =
    "SELECT state, request_id, cutoff_day, seen, message, requested_at, checked_at "
    "FROM store_analytics_backfill WHERE project_id = ?1";

// A compact JSON array of JSON strings.
std::string seen_text(const std::vector<std::string>& seen) {
    return to_compact_json(Json(seen));
}

StorageResult<std::optional<Day>> read_aggregate_day(Connection& conn, std::string_view sql,
                                                     std::int64_t project_id) {
    return query_one(conn, sql, first_column<std::optional<Day>>, project_id);
}

// The rows of one add, on the cached statement, inside the caller's savepoint.
Status add_rows(Connection& conn, std::int64_t project_id,
                const std::vector<StoreAnalyticsRow>& rows) {
    for (const auto& r : rows) {
        VQ_TRY(execute_cached(conn, add_sql, project_id, r.day, r.source, r.country, r.impressions,
                              r.page_views, r.downloads));
    }
    return {};
}

}  // namespace

StorageResult<StoreAnalyticsRow> store_analytics_from_row(const Row& row, int first) {
    StoreAnalyticsRow r;
    VQ_TRY(row.read(first, r.day, r.source, r.country, r.impressions, r.page_views, r.downloads));
    return r;
}

Status add_store_analytics(Connection& conn, std::int64_t project_id,
                           const std::vector<StoreAnalyticsRow>& rows) {
    return run_atomic(conn, [&](Connection& c) { return add_rows(c, project_id, rows); });
}

Status replace_store_analytics(Connection& conn, std::int64_t project_id, Day from, Day to,
                               const std::vector<StoreAnalyticsRow>& rows) {
    return run_atomic(conn, [&](Connection& c) -> Status {
        VQ_TRY(execute(c, delete_range_sql, project_id, from, to));
        return add_store_analytics(c, project_id, rows);
    });
}

Status add_backfill_store_analytics(Connection& conn, std::int64_t project_id,
                                    const std::vector<StoreAnalyticsRow>& rows,
                                    const AnalyticsBackfill& backfill) {
    return run_atomic(conn, [&](Connection& c) -> Status {
        VQ_TRY(add_store_analytics(c, project_id, rows));
        return insert_analytics_backfill(c, project_id, backfill);
    });
}

StorageResult<std::vector<StoreAnalyticsRow>> list_store_analytics(Connection& conn,
                                                                   std::int64_t project_id,
                                                                   Day from, Day to) {
    return query_list(
        conn, list_sql, [](const Row& r) { return store_analytics_from_row(r); }, project_id, from,
        to);
}

StorageResult<std::optional<Day>> read_latest_analytics_day(Connection& conn,
                                                            std::int64_t project_id) {
    return read_aggregate_day(conn, "SELECT MAX(day) FROM store_analytics WHERE project_id = ?1",
                              project_id);
}

StorageResult<std::optional<Day>> read_earliest_analytics_day(Connection& conn,
                                                              std::int64_t project_id) {
    return read_aggregate_day(conn, "SELECT MIN(day) FROM store_analytics WHERE project_id = ?1",
                              project_id);
}

Status clear_store_analytics(Connection& conn, std::int64_t project_id) {
    // Together or not at all: a sync state left behind without its rows would keep listing reports
    // as already counted, and the next sync would never add them again.
    return run_atomic(conn, [&](Connection& c) -> Status {
        VQ_TRY(execute(c, "DELETE FROM store_analytics WHERE project_id = ?1", project_id));
        VQ_TRY(execute(c, "DELETE FROM store_analytics_sync WHERE project_id = ?1", project_id));
        return {};
    });
}

StorageResult<std::optional<AnalyticsSyncState>> read_analytics_sync(Connection& conn,
                                                                     std::int64_t project_id) {
    return query_optional(
        conn, sync_read_sql,
        [](const Row& row) -> StorageResult<AnalyticsSyncState> {
            AnalyticsSyncState s;
            VQ_TRY(row.read(0, s.state, s.message, s.seen, s.synced_at));
            return s;
        },
        project_id);
}

Status save_analytics_sync(Connection& conn, std::int64_t project_id,
                           const AnalyticsSyncState& sync) {
    VQ_TRY(execute(conn, sync_save_sql, project_id, sync.state, sync.message, seen_text(sync.seen),
                   sync.synced_at));
    return {};
}

Status insert_analytics_backfill(Connection& conn, std::int64_t project_id,
                                 const AnalyticsBackfill& b) {
    VQ_TRY(execute(conn, backfill_save_sql, project_id, b.state, b.request_id, b.cutoff_day,
                   seen_text(b.seen), b.message, b.requested_at, b.checked_at));
    return {};
}

StorageResult<std::optional<AnalyticsBackfill>> read_analytics_backfill(Connection& conn,
                                                                        std::int64_t project_id) {
    return query_optional(
        conn, backfill_read_sql,
        [](const Row& row) -> StorageResult<AnalyticsBackfill> {
            AnalyticsBackfill b;
            VQ_TRY(row.read(0, b.state, b.request_id, b.cutoff_day, b.seen, b.message,
                            b.requested_at, b.checked_at));
            return b;
        },
        project_id);
}

}  // namespace vorlaquin::storage
