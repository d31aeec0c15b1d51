// The job queue: turning a JobTask into a `jobs` row, queueing it (once per kind and project, or
// always), the `Job` progress view, and the two announcements that follow every change: the job's
// view on "jobs://progress" and "state://changed" for the data views.
//
// All operations are synchronous: they block the calling thread for the database lock and their
// statements. Events are sent and the pump is woken only after the lock is released.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/events.hpp"
#include "vorlaquin/engine/job_task.hpp"
#include "vorlaquin/storage/jobs.hpp"

namespace vorlaquin::engine {

class Engine;

using storage::JobRow;
using storage::JobState;

// The thirteen coarse kinds of job rows, by task index.
std::string_view job_row_kind(std::size_t task_index);
inline std::string_view job_row_kind(const JobTask& task) {
    return job_row_kind(task.index());
}

// The values of a job row about to be queued.
struct NewJobRow {
    std::optional<std::int64_t> project_id;
    std::string kind;
    std::string payload;  // the task's stored JSON text
    std::int64_t priority = 0;
    std::uint32_t total_units = 1;
    bool manual = false;
    friend bool operator==(const NewJobRow&, const NewJobRow&) = default;
};

// Kind, project, payload and work estimate (at least 1) of a task. Reads the database only for
// `check`, `popularity` and `audit`; a missing project of a check or an audit is `not_found`.
ApiResult<NewJobRow> new_job_row(Engine& engine, const JobTask& task, bool manual);

// The project's tracked phrase checks still due today in local time (all of them when forced).
// With a filter a pair counts only when its country equals an entry byte for byte.
ApiResult<std::uint32_t> count_due_checks(Engine& engine, std::int64_t project_id,
                                          const std::optional<std::vector<std::string>>& filter,
                                          bool forced);

// Queues the task unless an active (queued or running) row has the same kind and project; gives
// the new row, or none for such a twin (nothing written, nothing announced).
ApiResult<std::optional<JobRow>> enqueue_job_once(Engine& engine, JobTask task, bool manual);
// Queues the task as a manual job without the duplicate guard.
ApiResult<JobRow> enqueue_job(Engine& engine, JobTask task);

// A twin test over the active rows, for the queue-once variants.
using TwinTest = std::function<bool(const JobRow& active, const NewJobRow& fresh)>;
// Builds the row, then in one transaction inserts it unless an active row passes `is_twin`.
ApiResult<std::optional<JobRow>> enqueue_unless_twin(Engine& engine, const JobTask& task,
                                                     bool manual, const TwinTest& is_twin);

// Deletes done, failed and cancelled rows; gives how many. Sends no event.
ApiResult<std::int64_t> clear_finished_jobs(Engine& engine);

// Sends the row's view on "jobs://progress"; a view that cannot be built is logged ("job view
// failed") and nothing is sent.
void publish_job_event(Engine& engine, const JobRow& row);
// Sends "state://changed" with the ids, or with null for an empty list.
void publish_state_changed(Engine& engine, const std::vector<std::int64_t>& project_ids);

// The progress view of a row: label, status, time estimate from the last 50 done runs of its kind,
// pauses.
ApiResult<Job> job_view(Engine& engine, const JobRow& row);

// Start-up, before the pump: every row still `running` back to `queued`.
ApiResult<std::int64_t> requeue_interrupted_jobs(Engine& engine);

// A positive 64-bit id from text (trimmed of Unicode white space, one optional leading sign, then
// decimal digits only); else `invalid_input` "invalid {kind} id \"{text}\"" with the text as sent.
ApiResult<std::int64_t> parse_id(std::string_view kind, std::string_view text);

}  // namespace vorlaquin::engine
