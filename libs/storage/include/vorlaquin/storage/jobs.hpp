// The persistent job queue. Every change of one job's state names the state it expects in its WHERE
// clause, so when two parties race exactly one change wins and the other gets Conflict
// "job {id} is {state}" (or none, for `cancel_queued_job`). NotFound "job {id} not found" for a
// missing id. No operation opens a transaction; callers that need read-then-insert atomicity (the
// de-duplicating enqueue) wrap the calls themselves.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/storage/connection.hpp"
#include "vorlaquin/storage/values.hpp"

namespace vorlaquin::storage {

enum class JobState { queued, running, done, failed, cancelled };

template <>
struct EnumText<JobState> {
    static constexpr std::array<std::string_view, 5> words{"queued", "running", "done", "failed",
                                                           "cancelled"};
    static constexpr std::string_view unknown = "unknown JobState value '{}'";
};

struct JobRow {
    std::int64_t id = 0;
    std::string kind;
    std::optional<std::int64_t> project_id;
    JobState state = JobState::queued;
    bool manual = false;
    std::int64_t priority = 0;
    // The task's input as compact JSON text (checked to parse when read); none without a payload.
    std::optional<std::string> payload;
    std::uint32_t done_units = 0;
    std::uint32_t total_units = 0;
    std::optional<std::string> message;
    std::optional<std::string> error;
    UtcTime created_at;
    std::optional<UtcTime> started_at;
    std::optional<UtcTime> finished_at;
    std::optional<std::int64_t> duration_ms;

    bool operator==(const JobRow&) const = default;
};

inline constexpr std::string_view job_columns =
    "id, kind, project_id, state, manual, priority, payload, done_units, total_units, message, "
    "error, created_at, started_at, finished_at, duration_ms";

StorageResult<JobRow> job_from_row(const Row& row, int first = 0);

struct NewJob {
    std::string kind;
    std::optional<std::int64_t> project_id;
    bool manual = false;
    std::int64_t priority = 0;
    // JSON text; stored in compact form. Text that is not JSON fails with `Json`.
    std::optional<std::string> payload;
    std::uint32_t total_units = 0;
};

struct JobTiming {
    std::uint32_t samples = 0;  // finished runs read, at most 50
    std::optional<double> median_ms;
    std::optional<double> median_ms_per_unit;  // over runs with total units above 0
};

// Trims the kind (blank: InvalidInput "job kind must not be empty"), inserts queued, reads back.
StorageResult<JobRow> insert_job(Connection& conn, const NewJob& job, UtcTime now);
StorageResult<JobRow> read_job(Connection& conn, std::int64_t id);
// Running jobs first, then queued ones in pick order: manual first, higher priority, fewer total
// units, older, lower id.
StorageResult<std::vector<JobRow>> list_active_jobs(Connection& conn);
// The 20 newest jobs, newest first.
StorageResult<std::vector<JobRow>> list_recent_jobs(Connection& conn);

// queued -> running.
StorageResult<JobRow> start_job(Connection& conn, std::int64_t id, UtcTime now);
// Only while running.
StorageResult<JobRow> update_job_progress(Connection& conn, std::int64_t id,
                                          std::uint32_t done_units, std::uint32_t total_units,
                                          const std::optional<std::string>& message);
// queued or running -> done, failed or cancelled; a job that never started gets no duration.
StorageResult<JobRow> finish_job(Connection& conn, std::int64_t id, JobState state,
                                 const std::optional<std::string>& error, UtcTime now);
// running -> queued: clears the start time, done units and message; keeps total units.
StorageResult<JobRow> requeue_job(Connection& conn, std::int64_t id);
// queued -> cancelled; none (nothing written) when the job exists but is not queued.
StorageResult<std::optional<JobRow>> cancel_queued_job(Connection& conn, std::int64_t id,
                                                       UtcTime now);
// At start-up: every running job back to queued (messages kept). Gives the number changed.
StorageResult<std::int64_t> requeue_running_jobs(Connection& conn);
StorageResult<std::int64_t> delete_finished_jobs(Connection& conn);
StorageResult<JobTiming> read_job_timing(Connection& conn, std::string_view kind);

// The guarded-change building block: runs `sql` (?1 is the job id) and gives the job's row, or
// Conflict "job {id} is {state}" when the guard refused, or NotFound.
template <class... A>
StorageResult<JobRow> guarded_job_update(Connection& conn, std::int64_t id, std::string_view sql,
                                         const A&... args);

namespace detail {
StorageResult<JobRow> job_after_guarded_update(Connection& conn, std::int64_t id,
                                               std::int64_t changed);
}

template <class... A>
StorageResult<JobRow> guarded_job_update(Connection& conn, std::int64_t id, std::string_view sql,
                                         const A&... args) {
    auto changed = VQ_TRY(execute(conn, sql, id, args...));
    return detail::job_after_guarded_update(conn, id, changed);
}

}  // namespace vorlaquin::storage
