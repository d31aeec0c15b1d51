// The job pump and runner. The pump is one long-lived task: it starts as many queued jobs as the
// limits allow (at most `parallelApps` at once, 0 read as 1 and above 4 as 4, 2 when the settings
// cannot be read; at most one running job per project, except "analytics", "reviews" and jobs
// without a project), each on the blocking pool, then waits for the first of: a wake-up, its
// interval, the engine's shutdown. The runner turns a body's result (or crash) into the row's final
// state and releases what the job held.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/jobs.hpp"

namespace vorlaquin::engine {

class Engine;
class JobCtx;
class Runtime;

struct PickedJob {
    JobRow row;
    std::stop_token token;
};

// Starts the next queued job that may start now (row now `running`, token registered, project
// marked busy, row announced), or none.
ApiResult<std::optional<PickedJob>> pick_next_job(Engine& engine);

// Starts the pump on the runtime; it ends when the engine's shutdown token is cancelled.
void start_job_pump(const std::shared_ptr<Engine>& engine, Runtime& runtime);

// Runs one picked job to its end on the calling thread: body, outcome, release.
void run_job(const std::shared_ptr<Engine>& engine, PickedJob job);
// Decodes the payload and runs the task's body.
ApiStatus run_job_body(Engine& engine, JobCtx& ctx, const JobRow& row);
// The dispatcher: hands the task to the body of its kind and gives its result unchanged.
ApiStatus run_job_task(Engine& engine, JobCtx& ctx, JobTask task);
// Writes done, failed or cancelled (or back to queued when the engine shuts down) and announces
// the row; failures are logged.
void record_job_outcome(Engine& engine, const JobRow& row, const ApiStatus& outcome);

// Registers (or with none removes) a running job's token.
void set_job_token(Engine& engine, std::int64_t job_id, std::optional<std::stop_source> token);
// At application end: cancels every running job's token (after the shutdown token).
void cancel_running_jobs(Engine& engine);

}  // namespace vorlaquin::engine
