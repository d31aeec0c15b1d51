// What the engine adds to an AI task call (`ai::run_ai_task`, libs/ai): the call options of AI work
// inside a job and the conversion of a failed call into the engine's `ApiError`.
//
// Safe from any thread; `job_ai_options` holds no lock.
#pragma once

#include "vorlaquin/ai/request.hpp"
#include "vorlaquin/engine/ai_provider.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/job_ctx.hpp"

namespace vorlaquin::engine {

// The options of AI calls inside the job: its project and job ids for the call log, no
// overrides, a cancellation of their own that the job's stop also fires (cancelling the calls
// does not stop the job), the job's AI pause as pause hook (`pause_for_ai_limit`: a usage limit
// waits, then retries on the same provider or on the one picked with `job.resume`), priority
// normal.
ai::AiCallOptions job_ai_options(const JobContext& ctx);

// `ai_error` with the error's sentence; set-up failures (not installed, not signed in, model
// unavailable, outdated program) carry the action `setup_ai`. A cancelled call is `cancelled`
// "stopped".
ApiError ai_error_to_api(const AiError& error);

}  // namespace vorlaquin::engine
