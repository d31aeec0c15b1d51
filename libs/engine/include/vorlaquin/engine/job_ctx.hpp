// JobCtx: what a job body gets from the runner: the engine, its job id (none when a body runs
// outside a job; progress reports then do nothing), its cancellation token and its warning text.
// Cancellation is cooperative: every progress report first checks the token, so a stop takes
// effect at the body's next report, which gives code `cancelled` "stopped".
//
// A JobCtx belongs to one body; its warning text has its own lock so helpers may share it.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

#include "vorlaquin/engine/api_error.hpp"

namespace vorlaquin::engine {

class Engine;

class JobCtx {
  public:
    JobCtx(Engine& engine, std::optional<std::int64_t> job_id, std::stop_token token)
        : engine_(&engine), job_id_(job_id), token_(std::move(token)) {}

    Engine& engine() const { return *engine_; }
    std::optional<std::int64_t> job_id() const { return job_id_; }
    const std::stop_token& token() const { return token_; }
    bool stop_requested() const { return token_.stop_requested(); }

  private:
    friend ApiStatus job_warn(JobCtx& ctx, std::string_view text);
    friend std::optional<std::string> job_warning(const JobCtx& ctx);
    Engine* engine_;
    std::optional<std::int64_t> job_id_;
    std::stop_token token_;
    mutable std::mutex warning_mutex_;
    std::optional<std::string> warning_;
};

// Checks the token (stopped: `cancelled` "stopped", nothing written), then writes done, total
// (raised to at least done) and the message (none keeps the previous one) into the running row and
// announces it.
ApiStatus set_job_progress(JobCtx& ctx, std::uint32_t done, std::uint32_t total,
                           std::optional<std::string> message = std::nullopt);
// Records a warning (the first is kept, later ones appended) and shows it as the job's message.
ApiStatus job_warn(JobCtx& ctx, std::string_view text);
std::optional<std::string> job_warning(const JobCtx& ctx);
// Sets a running job's message, keeping its units, and announces it; nothing without a job id.
ApiStatus set_job_message(Engine& engine, std::optional<std::int64_t> job_id, std::string message);
// Stops a job: a running job's token is cancelled (its body ends at its next report); a queued job
// becomes `cancelled` at once and is announced.
ApiStatus cancel_job(Engine& engine, std::int64_t job_id);

}  // namespace vorlaquin::engine
