// The deletes of the daily retention pass: old and orphaned SERP snapshots, finished jobs, old
// check-log lines and rank alerts the owner has seen. Unseen alerts and active jobs are never
// removed by age. The pass runs them inside its own savepoint on the
// connection it holds; each delete is one statement and gives the number of rows removed, or the
// `Database` error of that statement.
#pragma once

#include <cstdint>

#include "vorlaquin/storage/connection.hpp"

namespace vorlaquin::storage {

// Snapshots of days before `day` whose store, country and phrase no keyword of a project of that
// store tracks any more.
StorageResult<std::int64_t> delete_orphan_snapshots_before(Connection& conn, Day day);
// Snapshots of days before `day`.
StorageResult<std::int64_t> delete_snapshots_before(Connection& conn, Day day);
// Done, failed and cancelled jobs that finished strictly before `cutoff`.
StorageResult<std::int64_t> delete_finished_jobs_before(Connection& conn, UtcTime cutoff);
// Rows checked strictly before `cutoff` (compared in Unix milliseconds).
StorageResult<std::int64_t> delete_check_log_before(Connection& conn, UtcTime cutoff);
// Alerts seen strictly before `cutoff`.
StorageResult<std::int64_t> delete_seen_rank_alerts_before(Connection& conn, UtcTime cutoff);
// `days` whole days of 86,400 seconds before `now`, same time of day.
UtcTime retention_cutoff(UtcTime now, std::uint32_t days);

}  // namespace vorlaquin::storage
