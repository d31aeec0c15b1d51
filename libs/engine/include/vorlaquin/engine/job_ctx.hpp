// JobContext: the handle every job body runs with. Through it the body reports on itself (progress,
// status message, warnings) and the job system stops and pauses it: `job.stop` triggers its
// cancellation token, a store that keeps throttling the job's requests pauses it, and an AI
// provider out of usage pauses its AI calls (ai_pause.hpp).
//
// A context is cheap to copy; every copy shares the job's pause counters and warning text, so the
// tasks one body starts may each hold a copy and run at the same time. A context without a job id
// (workflow code run outside a job) reports nothing and never pauses.
//
// Everything here blocks the calling thread (each job body runs on a thread of its own): database
// steps take the engine's database lock, and the sleeps wait on the engine clock until their time
// or the job's stop, whichever comes first.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/engine/api_error.hpp"

namespace vorlaquin::netkit {
struct NetError;
}

namespace vorlaquin::engine {

class Engine;

class JobContext {
  public:
    // `project_id` is the job's project, which the AI call log records with the job id.
    JobContext(Engine& engine, std::optional<std::int64_t> job_id, std::stop_token token,
               std::optional<std::int64_t> project_id = std::nullopt)
        : engine_(&engine),
          job_id_(job_id),
          project_id_(project_id),
          token_(std::move(token)),
          shared_(std::make_shared<Shared>()) {}

    Engine& engine() const { return *engine_; }
    std::optional<std::int64_t> job_id() const { return job_id_; }
    std::optional<std::int64_t> project_id() const { return project_id_; }
    const std::stop_token& token() const { return token_; }
    bool stop_requested() const { return token_.stop_requested(); }

    // How many store-throttling and AI pauses this run of the job has started; each ends the job
    // (or the AI call) once its limit is reached.
    std::atomic<std::uint32_t>& store_pause_count() const { return shared_->store_pauses; }
    std::atomic<std::uint32_t>& ai_pause_count() const { return shared_->ai_pauses; }

  private:
    struct Shared {
        std::atomic<std::uint32_t> store_pauses{0};
        std::atomic<std::uint32_t> ai_pauses{0};
        std::mutex warning_mutex;
        std::optional<std::string> warning;
    };
    friend ApiStatus job_warn(const JobContext& ctx, std::string_view text);
    friend std::optional<std::string> job_warning(const JobContext& ctx);

    Engine* engine_;
    std::optional<std::int64_t> job_id_;
    std::optional<std::int64_t> project_id_;
    std::stop_token token_;
    std::shared_ptr<Shared> shared_;
};

// The name job bodies were first written against.
using JobCtx = JobContext;

// Checks the token (stopped: `cancelled` "stopped", nothing written, also without a job id), then
// writes done, total (raised to at least done) and the message (none: the job's warning, else
// NULL) into the running row in one statement and announces it. A missing row is `not_found`; a
// job that is not running is `conflict` "job {id} is {state}" and keeps its row.
ApiStatus set_job_progress(const JobContext& ctx, std::uint32_t done, std::uint32_t total,
                           std::optional<std::string> message = std::nullopt);
// Logs the warning, merges it into the job's warning text (appended after " · " unless the text
// already contains it) and shows the whole text as the job's message (nothing is written without
// a job id).
ApiStatus job_warn(const JobContext& ctx, std::string_view text);
// A copy of the job's warning text, if any.
std::optional<std::string> job_warning(const JobContext& ctx);

// Replaces a running job's status message, and only its message (a progress report landing at the
// same time keeps its counts), then announces the row. Nothing without a job id. A missing row is
// `not_found`; a job that is not running is `conflict` "job {id} is {state}".
ApiStatus set_job_message(Engine& engine, std::optional<std::int64_t> job_id, std::string message);

// The end of the job's store-throttling pause, while it is still ahead.
std::optional<UtcTime> job_paused_until(const JobContext& ctx);

// Waits until `until` (a past time returns at once; at most thirty years are waited) or until the
// job is stopped: `cancelled` "stopped".
ApiStatus job_sleep_until(const JobContext& ctx, UtcTime until);

// Called by a workflow when a store refused one of the job's requests for throttling (`refusal`,
// the HTTP kit's refusal as the store client passed it on). Pauses the job for 5, 15, 30 and 30
// minutes (times the engine's pause scale) and shows "Paused until HH:MM" in local time; a
// refusal while the job already pauses joins that pause. Success: the pause is over, retry the
// request. The fifth refusal that no pause covers gives `rate_limited` "The store keeps throttling
// requests: " and the refusal's text; a stop during the pause gives `cancelled` "stopped".
ApiStatus pause_for_store_throttling(const JobContext& ctx, const netkit::NetError& refusal);
// The same for a refusal that reached the caller as text only (a store client's error already
// turned into an `ApiError`).
ApiStatus pause_for_store_throttling(const JobContext& ctx, std::string_view refusal_text);

}  // namespace vorlaquin::engine
