#include "vorlaquin/storage/jobs.hpp"

#include <algorithm>

#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::storage {

namespace {

constexpr int recent_limit = 20;
constexpr int timing_limit = 50;

const std::string select_by_id = "SELECT " + std::string(job_columns) + " FROM jobs WHERE id = ?1";
const std::string select_active =
    "SELECT " + std::string(job_columns) +
    " FROM jobs WHERE state IN ('queued', 'running') ORDER BY state = 'queued', manual DESC, "
    "priority DESC, total_units ASC, created_at ASC, id ASC";
const std::string select_recent =
    "SELECT " + std::string(job_columns) + " FROM jobs ORDER BY id DESC LIMIT ?1";

StorageResult<JobRow> job_row(const Row& row) {
    return job_from_row(row);
}

std::optional<double> median(std::vector<double> values) {
    if (values.empty()) return std::nullopt;
    std::sort(values.begin(), values.end());
    std::size_t mid = values.size() / 2;
    if (values.size() % 2 == 1) return values[mid];
    return (values[mid - 1] + values[mid]) / 2.0;
}

}  // namespace

StorageResult<JobRow> job_from_row(const Row& row, int first) {
    JobRow j;
    std::optional<Json> payload;
    VQ_TRY(row.read(first, j.id, j.kind, j.project_id, j.state, j.manual, j.priority, payload,
                    j.done_units, j.total_units, j.message, j.error, j.created_at, j.started_at,
                    j.finished_at, j.duration_ms));
    if (payload) j.payload = to_compact_json(*payload);
    return j;
}

StorageResult<JobRow> read_job(Connection& conn, std::int64_t id) {
    return found_or(query_optional(conn, select_by_id, job_row, id), "job", id);
}

StorageResult<JobRow> insert_job(Connection& conn, const NewJob& job, UtcTime now) {
    auto kind = trim_unicode(job.kind);
    if (kind.empty()) return unexpected(empty_text_error("job kind"));
    std::optional<std::string> payload;
    if (job.payload) {
        auto parsed = parse_json(*job.payload);
        if (!parsed) return unexpected(StorageError::json(parsed.error()));
        payload = to_compact_json(*parsed);
    }
    VQ_TRY(execute(conn,
                   "INSERT INTO jobs (kind, project_id, manual, priority, payload, total_units, "
                   "created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                   kind, job.project_id, job.manual, job.priority, payload, job.total_units, now));
    return read_job(conn, conn.last_insert_rowid());
}

StorageResult<std::vector<JobRow>> list_active_jobs(Connection& conn) {
    return query_list(conn, select_active, job_row);
}

StorageResult<std::vector<JobRow>> list_recent_jobs(Connection& conn) {
    return query_list(conn, select_recent, job_row, recent_limit);
}

namespace detail {
StorageResult<JobRow> job_after_guarded_update(Connection& conn, std::int64_t id,
                                               std::int64_t changed) {
    auto job = VQ_TRY(read_job(conn, id));
    if (changed > 0) return job;
    return unexpected(StorageError::conflict("job " + std::to_string(id) + " is " +
                                             std::string(enum_text(job.state))));
}
}  // namespace detail

StorageResult<JobRow> start_job(Connection& conn, std::int64_t id, UtcTime now) {
    return guarded_job_update(
        conn, id,
        "UPDATE jobs SET state = 'running', started_at = ?2 WHERE id = ?1 AND state = 'queued'",
        now);
}

StorageResult<JobRow> update_job_progress(Connection& conn, std::int64_t id,
                                          std::uint32_t done_units, std::uint32_t total_units,
                                          const std::optional<std::string>& message) {
    return guarded_job_update(conn, id,
                              "UPDATE jobs SET done_units = ?2, total_units = ?3, message = ?4 "
                              "WHERE id = ?1 AND state = 'running'",
                              done_units, total_units, message);
}

StorageResult<JobRow> finish_job(Connection& conn, std::int64_t id, JobState state,
                                 const std::optional<std::string>& error, UtcTime now) {
    if (state == JobState::queued || state == JobState::running) {
        return unexpected(
            StorageError::invalid_input("job final state must be done, failed or cancelled, not " +
                                        std::string(enum_text(state))));
    }
    return guarded_job_update(
        conn, id,
        "UPDATE jobs SET state = ?2, error = ?3, finished_at = ?4, duration_ms = CASE WHEN "
        "started_at IS NULL THEN NULL ELSE ?4 - started_at END WHERE id = ?1 AND state IN "
        "('queued', 'running')",
        state, error, now);
}

StorageResult<JobRow> requeue_job(Connection& conn, std::int64_t id) {
    return guarded_job_update(conn, id,
                              "UPDATE jobs SET state = 'queued', started_at = NULL, done_units = "
                              "0, message = NULL WHERE id = ?1 AND state = 'running'");
}

StorageResult<std::optional<JobRow>> cancel_queued_job(Connection& conn, std::int64_t id,
                                                       UtcTime now) {
    auto changed = VQ_TRY(execute(
        conn,
        "UPDATE jobs SET state = 'cancelled', finished_at = ?2 WHERE id = ?1 AND state = 'queued'",
        id, now));
    auto job = VQ_TRY(read_job(conn, id));
    if (changed == 0) return std::optional<JobRow>{};
    return std::optional<JobRow>{std::move(job)};
}

StorageResult<std::int64_t> requeue_running_jobs(Connection& conn) {
    return execute(conn,
                   "UPDATE jobs SET state = 'queued', started_at = NULL, done_units = 0 WHERE "
                   "state = 'running'");
}

StorageResult<std::int64_t> delete_finished_jobs(Connection& conn) {
    return execute(conn, "DELETE FROM jobs WHERE state IN ('done', 'failed', 'cancelled')");
}

StorageResult<JobTiming> read_job_timing(Connection& conn, std::string_view kind) {
    struct Run {
        std::int64_t duration_ms = 0;
        std::int64_t total_units = 0;
    };
    auto runs = VQ_TRY(query_list(
        conn,
        "SELECT duration_ms, total_units FROM jobs WHERE kind = ?1 AND state = 'done' AND "
        "duration_ms IS NOT NULL ORDER BY finished_at DESC LIMIT ?2",
        [](const Row& row) -> StorageResult<Run> {
            Run run;
            VQ_TRY(row.read(0, run.duration_ms, run.total_units));
            return run;
        },
        kind, timing_limit));
    std::vector<double> durations;
    std::vector<double> per_unit;
    for (const auto& run : runs) {
        durations.push_back(static_cast<double>(run.duration_ms));
        if (run.total_units > 0) {
            per_unit.push_back(static_cast<double>(run.duration_ms) /
                               static_cast<double>(run.total_units));
        }
    }
    return JobTiming{static_cast<std::uint32_t>(runs.size()), median(std::move(durations)),
                     median(std::move(per_unit))};
}

}  // namespace vorlaquin::storage
