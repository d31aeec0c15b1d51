// The job pump and runner. The pump runs on a thread of its own: it claims queued jobs one at a
// time (`claim_next_job`) and starts each claimed job on a thread of its own, then waits for the
// first of: a wake-up, its interval, the engine's shutdown. The runner turns a body's result (or
// crash) into the row's final state and releases what the job held.
//
// Stopping: a job the owner stopped ends `cancelled`, also when its body ends after the
// application's end has begun; a job that only the application's end interrupted goes back to
// `queued` (and one whose row is still `running` when the process ends is queued again by the
// next start).
//
// Claim rules: at most `parallelApps` jobs run at once (0 counts as 1, above 4 as 4, 2 when the
// settings cannot be read); at most one project-bound job per project runs at once, where jobs of
// the kinds "analytics" and "reviews" and jobs without a project are not project-bound; among the
// jobs allowed to start, the first in queue order starts (manual first, then higher priority,
// fewer units, older, lower id), and a queued job of a busy project never blocks those behind it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/jobs.hpp"

namespace vorlaquin::engine {

class Engine;
class JobContext;
class Runtime;

// A job moved from `queued` to `running`, with its fresh cancellation token.
struct ClaimedJob {
    JobRow row;
    std::stop_token token;
};

// Takes the next queued job that may start now: registers its token, marks the row running (and
// its project busy) and announces it; none when nothing may start now (limit reached, nothing
// startable, engine shutting down, or the chosen job was stopped meanwhile). Blocking; the pump
// asks for one claim at a time and counts each claimed job in `running_jobs` before it asks
// again.
ApiResult<std::optional<ClaimedJob>> claim_next_job(Engine& engine);

// The queued and running rows, running first, then queued in claim order.
ApiResult<std::vector<JobRow>> load_active_job_rows(Engine& engine);
// The views of those rows, in the same order.
ApiResult<std::vector<Job>> load_active_job_views(Engine& engine);

// Starts the pump on a thread of the runtime; it ends when the engine's shutdown token is cancelled
// or the runtime ends.
void start_job_pump(const std::shared_ptr<Engine>& engine, Runtime& runtime);

// Runs one claimed job to its end on the calling thread: body, outcome, release.
void run_job(const std::shared_ptr<Engine>& engine, ClaimedJob job);
// Decodes the payload and runs the task's body.
ApiStatus run_job_body(Engine& engine, JobContext& ctx, const JobRow& row);
// The dispatcher: hands the task to the body of its kind and gives its result unchanged.
ApiStatus run_job_task(Engine& engine, JobContext& ctx, JobTask task);
// Writes done, failed or cancelled (or back to queued when the engine shuts down and the owner
// did not stop the job) and announces the row; failures are logged.
void record_job_outcome(Engine& engine, const JobRow& row, const ApiStatus& outcome);

// Registers (or with none removes) a running job's token.
void set_job_token(Engine& engine, std::int64_t job_id, std::optional<std::stop_source> token);
// At application end: cancels every running job's token (after the shutdown token). This only
// interrupts the jobs; it does not count as the owner's stop.
void cancel_running_jobs(Engine& engine);
// Whether the owner stopped the running job (see `cancel_job_token`).
bool stopped_by_owner(Engine& engine, std::int64_t job_id);
// For a quit that ends the process without waiting for every body: writes `cancelled` for each
// job the owner stopped whose body has not ended yet, so that the next start does not queue it
// again, and announces it. Gives how many rows it wrote; failures are logged.
std::size_t finish_owner_stopped_jobs(Engine& engine);

}  // namespace vorlaquin::engine
