#include "vorlaquin/ai/task_call.hpp"

#include "vorlaquin/base/log.hpp"

namespace vorlaquin::ai {

namespace {

constexpr std::string_view kTasksTarget = "ai::tasks";

bool is_transient(AiErrorKind kind) {
    return kind == AiErrorKind::provider_error || kind == AiErrorKind::empty_answer;
}

}  // namespace

bool retry_without_images(AiErrorKind kind) {
    return kind == AiErrorKind::invalid_output || kind == AiErrorKind::empty_answer ||
           kind == AiErrorKind::model_unavailable || kind == AiErrorKind::cli_outdated ||
           kind == AiErrorKind::provider_error;
}

AiRequest text_only_request(const AiRequest& request, const AiError& error) {
    log_event(LogLevel::info, kTasksTarget, "request with images failed; retrying with text only",
              {{"error", ai_error_message(error)}});
    AiRequest text_only = request;
    text_only.images.clear();
    return text_only;
}

Result<void, AiError> pause_on_usage_limit(const AiError& error, const AiCallOptions& options,
                                           AiClient& client) {
    if (!options.pause_hook || error.kind != AiErrorKind::out_of_usage) return unexpected(error);
    auto next = options.pause_hook(error);
    if (!next) return unexpected(std::move(next).error());
    if (*next) client.select(std::move(*next));
    return {};
}

Result<void, AiError> run_ai_attempts(AiClient& client, AiPool& pool, const AiCallOptions& options,
                                      const TaskAttempt& attempt) {
    bool retried = false;
    for (;;) {
        const std::shared_ptr<AiProvider> provider = current_provider(client);
        if (!provider) {
            return unexpected(
                AiError{"no provider", false, AiErrorKind::not_installed, std::nullopt});
        }
        Result<void, AiError> outcome;
        {
            auto permit = acquire_ai_slot(pool, options.priority, options.cancel);
            if (!permit) {
                return unexpected(
                    AiError{"cancelled", false, AiErrorKind::cancelled, provider->id()});
            }
            outcome = attempt(*provider);
        }
        if (outcome) return outcome;
        const AiError& error = outcome.error();
        if (is_transient(error.kind) && !retried && !options.cancel.stop_requested()) {
            retried = true;
            log_event(LogLevel::debug, kTasksTarget, "AI request failed, trying once more",
                      {{"error", ai_error_message(error)}});
            continue;
        }
        VQ_TRY(pause_on_usage_limit(error, options, client));
    }
}

}  // namespace vorlaquin::ai
