#include "vorlaquin/engine/maintenance/maintenance.hpp"

#include <nlohmann/json.hpp>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/scheduler_helpers.hpp"
#include "vorlaquin/storage/ai_calls.hpp"
#include "vorlaquin/storage/app_cache.hpp"
#include "vorlaquin/storage/market_density.hpp"
#include "vorlaquin/storage/retention.hpp"
#include "vorlaquin/storage/settings.hpp"

namespace vorlaquin::engine {

namespace {

using storage::Connection;
using storage::StorageError;
using storage::StorageResult;

constexpr std::string_view kTarget = "engine::scheduler";
constexpr std::chrono::days kOrphanDays{30};
constexpr std::chrono::days kJobDays{30};
constexpr std::chrono::days kCheckLogDays{14};
constexpr std::chrono::days kAlertDays{90};
constexpr std::chrono::days kAppCacheDays{30};
// Optimisation waits until the last one is at least this many UTC dates back.
constexpr std::int64_t kOptimizeEveryDays = 7;

StorageResult<std::int64_t> history_days(Connection& conn) {
    auto stored = VQ_TRY(storage::read_setting(conn, storage::retention_days_key));
    if (!stored) return kDefaultHistoryDays;
    if (!stored->is_number_integer() ||
        (stored->is_number_unsigned() && stored->get<std::uint64_t>() > INT64_MAX)) {
        return unexpected(
            StorageError::json(std::string(storage::retention_days_key) + " is not an integer"));
    }
    return stored->get<std::int64_t>();
}

// Today minus the window; the smallest representable date when the window is negative or reaches
// past the calendar's start, so that nothing is older than it.
Day window_start(Day today, std::int64_t days) {
    const Day earliest{std::chrono::year::min() / std::chrono::January / 1};
    if (days < 0 || days > (today - earliest).count()) return earliest;
    return today - std::chrono::days{days};
}

std::uint64_t count(std::int64_t n) {
    return n < 0 ? 0 : static_cast<std::uint64_t>(n);
}

StorageResult<PurgeReport> purge(Connection& conn, UtcTime now, Day today, std::int64_t history) {
    return storage::run_atomic(conn, [&](Connection& c) -> StorageResult<PurgeReport> {
        PurgeReport r;
        const Day history_start = window_start(today, history);
        r.orphan_snapshots =
            count(VQ_TRY(storage::delete_orphan_snapshots_before(c, today - kOrphanDays)));
        r.snapshots = count(VQ_TRY(storage::delete_snapshots_before(c, history_start)));
        r.jobs = count(VQ_TRY(storage::delete_finished_jobs_before(c, now - kJobDays)));
        r.check_log = count(VQ_TRY(storage::delete_check_log_before(c, now - kCheckLogDays)));
        r.alerts = count(VQ_TRY(storage::delete_seen_rank_alerts_before(c, now - kAlertDays)));
        r.densities = count(VQ_TRY(storage::delete_market_density_before(c, history_start)));
        r.app_cache = count(VQ_TRY(storage::prune_app_cache(c, now - kAppCacheDays)));
        r.ai_calls = count(VQ_TRY(storage::trim_ai_calls(
            c, now - std::chrono::days{storage::ai_call_keep_days}, storage::ai_call_keep_rows)));
        return r;
    });
}

}  // namespace

std::string purge_report_text(const PurgeReport& r) {
    return "PurgeReport { snapshots: " + std::to_string(r.snapshots) +
           ", orphan_snapshots: " + std::to_string(r.orphan_snapshots) +
           ", jobs: " + std::to_string(r.jobs) + ", check_log: " + std::to_string(r.check_log) +
           ", alerts: " + std::to_string(r.alerts) + ", densities: " + std::to_string(r.densities) +
           ", app_cache: " + std::to_string(r.app_cache) +
           ", ai_calls: " + std::to_string(r.ai_calls) + " }";
}

ApiResult<std::optional<PurgeReport>> apply_retention(Engine& engine) {
    const UtcTime now = engine.clock().now();
    const Day today = utc_day(now);
    const std::string today_text = format_day(today);
    return with_db(engine, [&](Connection& conn) -> StorageResult<std::optional<PurgeReport>> {
        if (VQ_TRY(read_setting_string(conn, kRetentionDayKey)) == today_text) {
            return std::optional<PurgeReport>{};
        }
        const std::int64_t history = VQ_TRY(history_days(conn));
        const PurgeReport report = VQ_TRY(purge(conn, now, today, history));
        log_event(LogLevel::debug, kTarget, "retention applied",
                  {{"report", purge_report_text(report)}});
        VQ_TRY(write_setting_string(conn, kRetentionDayKey, today_text, now));
        return std::optional<PurgeReport>{report};
    });
}

ApiResult<bool> optimize_database(Engine& engine) {
    const UtcTime now = engine.clock().now();
    const Day today = utc_day(now);
    return with_db(engine, [&](Connection& conn) -> StorageResult<bool> {
        if (auto last = VQ_TRY(read_setting_string(conn, kOptimizeDayKey))) {
            if (auto day = parse_day(*last); day && (today - *day).count() < kOptimizeEveryDays) {
                return false;
            }
        }
        VQ_TRY(conn.execute_batch("PRAGMA optimize;"));
        // The row (busy flag, log frames, checkpointed frames) is not needed.
        VQ_TRY(storage::query_one(conn, "PRAGMA wal_checkpoint(TRUNCATE)",
                                  storage::first_column<std::int64_t>));
        log_event(LogLevel::debug, kTarget, "database optimized");
        VQ_TRY(write_setting_string(conn, kOptimizeDayKey, format_day(today), now));
        return true;
    });
}

}  // namespace vorlaquin::engine
