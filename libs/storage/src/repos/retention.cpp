#include "vorlaquin/storage/retention.hpp"

namespace vorlaquin::storage {

StorageResult<std::int64_t> delete_orphan_snapshots_before(Connection& conn, Day day) {
    return execute(conn,
                   "DELETE FROM serp_snapshots AS s WHERE s.day < ?1 AND NOT EXISTS "
                   "(SELECT 1 FROM terms t JOIN keywords k ON k.id = t.keyword_id "
                   "JOIN projects p ON p.id = k.project_id "
                   "WHERE p.store = s.store AND t.country = s.country AND t.phrase = s.phrase)",
                   day);
}

StorageResult<std::int64_t> delete_snapshots_before(Connection& conn, Day day) {
    return execute(conn, "DELETE FROM serp_snapshots WHERE day < ?1", day);
}

StorageResult<std::int64_t> delete_finished_jobs_before(Connection& conn, UtcTime cutoff) {
    return execute(conn,
                   "DELETE FROM jobs WHERE state IN ('done', 'failed', 'cancelled') "
                   "AND finished_at < ?1",
                   cutoff);
}

StorageResult<std::int64_t> delete_check_log_before(Connection& conn, UtcTime cutoff) {
    return execute(conn, "DELETE FROM check_log WHERE checked_at < ?1", cutoff);
}

StorageResult<std::int64_t> delete_seen_rank_alerts_before(Connection& conn, UtcTime cutoff) {
    return execute(conn, "DELETE FROM rank_alerts WHERE seen_at IS NOT NULL AND seen_at < ?1",
                   cutoff);
}

UtcTime retention_cutoff(UtcTime now, std::uint32_t days) {
    return now - std::chrono::days{days};
}

}  // namespace vorlaquin::storage
