// Stopping and resuming jobs: `job.stop` stops a queued job at once and triggers a running job's
// token (its body ends "stopped" at its next checkpoint); `job.resume` ends an AI pause early,
// optionally switching the job to another provider. A stopped job is never restarted.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/wire/command_words.hpp"

namespace vorlaquin::engine {

class Engine;

// Stops the job with this id (text as sent: a positive 64-bit integer, else `invalid_input`
// "invalid job id \"...\""; no such job: `not_found`). A queued job becomes `cancelled` at once and
// is announced; a running job's token is triggered and the runner records it `cancelled` when its
// body has ended; a finished job is left as it is.
ApiStatus cancel_job(Engine& engine, std::string_view job_id);
// Triggers the registered token of a running job (and every token derived from it) as the owner's
// stop: the job ends `cancelled` even when the application ends meanwhile. No token is not an
// error.
ApiStatus cancel_job_token(Engine& engine, std::int64_t job_id);
// Ends the job's AI pause now, on a provider built for `provider` when one is given (none keeps
// the same provider). `invalid_input` "this job is not waiting for the AI" when the job has no AI
// pause, "this job is already trying the AI again" when its pause has already ended. Whether
// `provider` may be used for the task is the caller's to check first.
ApiStatus resume_ai_pause(Engine& engine, std::string_view job_id,
                          std::optional<AiProviderId> provider);

}  // namespace vorlaquin::engine
