// Daily database maintenance, run at the end of the scheduler's `refresh_and_maintain` step:
// `apply_retention` deletes old rows once per UTC day and `optimize_database` refreshes SQLite's
// planner statistics and truncates the write-ahead log at most once every seven days. Each keeps
// its last run day ("YYYY-MM-DD", UTC) in the settings (`engine.retention_day`,
// `engine.optimize_day`), so restarts and the ten-minute tick do not repeat them; a failed run
// writes no day and is tried again on the next tick.
//
// Both hold the engine's database lock for their whole database work and run on the blocking pool.
// Failures are `ApiError`s through the storage mapping.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vorlaquin/engine/api_error.hpp"

namespace vorlaquin::engine {

class Engine;

inline constexpr std::string_view kRetentionDayKey = "engine.retention_day";
inline constexpr std::string_view kOptimizeDayKey = "engine.optimize_day";
// Days of SERP snapshots and market density kept when `retention.history_days` is absent.
inline constexpr std::int64_t kDefaultHistoryDays = 400;

// The rows one retention run deleted, per statement.
struct PurgeReport {
    std::uint64_t snapshots = 0;         // snapshots older than the history window
    std::uint64_t orphan_snapshots = 0;  // untracked snapshots older than 30 days
    std::uint64_t jobs = 0;              // finished jobs older than 30 days
    std::uint64_t check_log = 0;         // check log lines older than 14 days
    std::uint64_t alerts = 0;            // seen rank alerts older than 90 days
    std::uint64_t densities = 0;         // market density rows older than the history window
    std::uint64_t app_cache = 0;         // cached details and texts older than 30 days
    std::uint64_t ai_calls = 0;          // AI calls older than 30 days or beyond the newest 5000
    friend bool operator==(const PurgeReport&, const PurgeReport&) = default;
};

// Once per UTC day: all deletes in one savepoint (a failure rolls every one of them back), then
// the day. Gives the report of the run, or none when retention already ran today.
ApiResult<std::optional<PurgeReport>> apply_retention(Engine& engine);

// At most once every seven days: "PRAGMA optimize;" and a truncating WAL checkpoint. Gives whether
// it ran.
ApiResult<bool> optimize_database(Engine& engine);

// "PurgeReport { snapshots: 1, orphan_snapshots: 0, ... }", as the debug log shows it.
std::string purge_report_text(const PurgeReport& report);

}  // namespace vorlaquin::engine
