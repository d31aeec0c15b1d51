#include "vorlaquin/engine/ai/ai_tasks.hpp"

#include "vorlaquin/engine/ai_pause.hpp"

namespace vorlaquin::engine {

ai::AiCallOptions job_ai_options(const JobContext& ctx) {
    ai::AiCallOptions options;
    options.project_id = ctx.project_id();
    options.job_id = ctx.job_id();
    options.cancel_link = std::make_shared<ai::ChildCancellation>(ctx.token());
    options.cancel = options.cancel_link->token();
    options.pause_hook = [hook = AiPauseHook(ctx)](
                             const AiError& error) -> Result<std::shared_ptr<AiProvider>, AiError> {
        auto retry = pause_for_ai_limit(hook, error);
        if (!retry) return unexpected(std::move(retry).error());
        return std::move(retry->provider);
    };
    options.priority = ai::kNormalPriority;
    return options;
}

ApiError ai_error_to_api(const AiError& error) {
    if (error.kind == AiErrorKind::cancelled) {
        return api_error(codes::cancelled, std::string(kStoppedMessage));
    }
    ApiError out = api_error("ai_error", ai::ai_error_message(error));
    switch (error.kind) {
        case AiErrorKind::not_installed:
        case AiErrorKind::not_signed_in:
        case AiErrorKind::model_unavailable:
        case AiErrorKind::cli_outdated:
            out.action = ErrorAction::setup_ai;
            break;
        default:
            break;
    }
    return out;
}

}  // namespace vorlaquin::engine
