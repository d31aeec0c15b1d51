#include "ai_task.hpp"

#include "vorlaquin/engine/settings.hpp"

namespace vorlaquin::engine {

namespace {

// The providers billed per use through the owner's own API key, with their display names.
std::optional<std::string_view> billed_provider_name(AiProviderId id) {
    switch (id) {
        case AiProviderId::anthropic_api:
            return "Anthropic API";
        case AiProviderId::openrouter:
            return "OpenRouter";
        default:
            return std::nullopt;
    }
}

}  // namespace

ApiResult<AiProviderId> prepare_ai_task(Engine& engine, std::optional<AiProviderId> requested) {
    const Settings settings = VQ_TRY(load_settings(engine));
    if (requested && requested != settings.ai_provider) {
        if (auto name = billed_provider_name(*requested)) {
            return unexpected(api_error_invalid_input(
                std::string(*name) + " is billed per use. Select it in Settings › AI to use it."));
        }
    }
    const auto primary = requested ? requested : settings.ai_provider;
    if (!primary) {
        return unexpected(api_error("ai_not_configured",
                                    "No AI provider is set up. Choose one in Settings › AI."));
    }
    return *primary;
}

}  // namespace vorlaquin::engine
