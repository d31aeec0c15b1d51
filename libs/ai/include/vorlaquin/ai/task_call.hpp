// One AI task call as every task of the system makes it: take the AI client's current provider,
// wait for a slot of the engine's AI pool, ask for a structured, domain-checked answer, give the
// slot back; retry once after a `provider_error` or `empty_answer`; inside a job, hand a usage
// limit to the job's pause hook and go on with the provider it gives back.
//
// Blocks its thread for the whole call, pauses included. The client's lock is held only while the
// handle is read or replaced; the pool's only for its bookkeeping.
#pragma once

#include <functional>
#include <memory>

#include "vorlaquin/ai/pool.hpp"
#include "vorlaquin/ai/provider.hpp"
#include "vorlaquin/ai/request.hpp"
#include "vorlaquin/ai/structured.hpp"

namespace vorlaquin::ai {

// Nothing (retry) or the error to end the call with. Without a pause hook, or for an error that is
// not `out_of_usage`, the error itself; otherwise the hook's answer: a provider it gives back
// becomes the client's current provider.
Result<void, AiError> pause_on_usage_limit(const AiError& error, const AiCallOptions& options,
                                           AiClient& client);

// The type-free loop behind `run_ai_task`: `attempt` asks one provider once (with its repair
// rounds). A call given up while it waits for a slot ends `cancelled` ("cancelled").
using TaskAttempt = std::function<Result<void, AiError>(const AiProvider& provider)>;
Result<void, AiError> run_ai_attempts(AiClient& client, AiPool& pool, const AiCallOptions& options,
                                      const TaskAttempt& attempt);

template <class T>
Result<T, AiError> run_ai_task(AiClient& client, AiPool& pool, const AiRequest& request,
                               const AnswerReader<T>& reader, const AiCallOptions& options) {
    std::optional<T> answer;
    auto done = run_ai_attempts(client, pool, options, [&](const AiProvider& provider) {
        auto got = ask_with_domain_check(provider, request, options.cancel, reader);
        if (!got) return Result<void, AiError>(unexpected(std::move(got).error()));
        answer = std::move(*got);
        return Result<void, AiError>();
    });
    if (!done) return unexpected(std::move(done).error());
    return std::move(*answer);
}

// Whether a task call with images that failed this way is made once more without them (the
// answer was unusable or empty, the model or program cannot take it, or the provider failed).
bool retry_without_images(AiErrorKind kind);
// Logs the switch to a text-only request and gives the request without its images.
AiRequest text_only_request(const AiRequest& request, const AiError& error);

// `run_ai_task`, and when a request with images fails in a way `retry_without_images` names, one
// more task call without the images.
template <class T>
Result<T, AiError> run_ai_task_falling_back_to_text(AiClient& client, AiPool& pool,
                                                    const AiRequest& request,
                                                    const AnswerReader<T>& reader,
                                                    const AiCallOptions& options) {
    auto answer = run_ai_task(client, pool, request, reader, options);
    if (answer || request.images.empty() || !retry_without_images(answer.error().kind)) {
        return answer;
    }
    return run_ai_task(client, pool, text_only_request(request, answer.error()), reader, options);
}

}  // namespace vorlaquin::ai
