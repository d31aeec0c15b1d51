// The AI pause: when an AI call inside a job fails because the provider's usage limit is reached,
// the job does not fail. It waits (until the provider's own reset time plus a minute when the
// error names one, else thirty minutes times the engine's pause scale), shows the user when it
// tries again, and then repeats the call: on the same provider, or on the one the user picked with
// `job.resume`. `job.stop` ends the wait and the call as cancelled.
//
// The AI calls of a job carry an `AiPauseHook`; the AI task layer calls `pause_for_ai_limit` for a
// usage-limit error when its options carry one. Several calls of one job share one pause: the
// first starts it, later ones join it, one `job.resume` wakes them all. A job pauses at most 12
// times for AI limits. The pause never changes the job's state: the row stays `running`, only its
// message and view change.
//
// `pause_for_ai_limit` blocks the calling thread for the whole pause.
#pragma once

#include <memory>
#include <optional>

#include "vorlaquin/engine/ai_provider.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/job_ctx.hpp"

namespace vorlaquin::engine {

// The hook a job puts into the options of its AI calls: a copy of its context.
class AiPauseHook {
  public:
    explicit AiPauseHook(JobContext ctx) : ctx_(std::move(ctx)) {}
    const JobContext& context() const { return ctx_; }

  private:
    JobContext ctx_;
};

// Go ahead and repeat the call: on `provider` when set, else on the same provider.
struct AiRetry {
    std::shared_ptr<AiProvider> provider;
};

// Waits out the limit behind `error` and gives the go-ahead to retry, or an `AiError` to give up
// with: the error itself when the call is outside a job or the job has paused 12 times already;
// kind `cancelled` (detail "cancelled") when the job was stopped; the converted build error when
// the provider picked with `job.resume` cannot be made.
Result<AiRetry, AiError> pause_for_ai_limit(const AiPauseHook& hook, const AiError& error);

// A failure to build the provider picked for `choice`, as the AI error the paused call ends with:
// kind `not_installed`, the redacted message (800 characters at most) as detail, provider = choice.
AiError provider_error_to_ai_error(const Engine& engine, const ApiError& error,
                                   AiProviderId choice);

}  // namespace vorlaquin::engine
