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

// Stops the job with this id (text as sent); a finished job is left as it is.
ApiStatus cancel_job(Engine& engine, std::string_view job_id);
// Triggers the registered token of a running job; no token is not an error.
ApiStatus cancel_job_token(Engine& engine, std::int64_t job_id);
// Ends the job's AI pause now, on `provider` when one is given.
ApiStatus resume_ai_pause(Engine& engine, std::string_view job_id,
                          std::optional<AiProviderId> provider);

}  // namespace vorlaquin::engine
