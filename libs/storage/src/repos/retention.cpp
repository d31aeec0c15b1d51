#include "vorlaquin/storage/retention.hpp"

namespace vorlaquin::storage {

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
