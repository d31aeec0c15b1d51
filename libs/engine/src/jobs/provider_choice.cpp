#include "vorlaquin/engine/provider_choice.hpp"

#include <array>
#include <string>

#include "vorlaquin/engine/ai/ai_keys.hpp"
#include "vorlaquin/engine/engine.hpp"

namespace vorlaquin::engine {

namespace {

// The providers that may stand in for the chosen one, in this order.
constexpr std::array<AiProviderId, 8> kFallbacks{
    AiProviderId::claude_code, AiProviderId::codex,      AiProviderId::opencode,
    AiProviderId::ollama,      AiProviderId::gemini,     AiProviderId::cursor,
    AiProviderId::grok,        AiProviderId::antigravity};

bool reports_pay_per_use(const AiProvider& provider) {
    return is_pay_per_use(provider.id());
}

}  // namespace

ApiResult<std::shared_ptr<AiProvider>> make_ai_provider_handle(Engine& engine, AiProviderId id,
                                                               const Settings& settings) {
    if (!engine.ai_providers) {
        return unexpected(
            api_error(codes::unsupported, "This version cannot run AI providers yet."));
    }
    std::optional<std::string> api_key;
    if (auto key = ai_key_secret(id)) {
        if (!engine.secrets) {
            return unexpected(api_error(codes::secret_store_error,
                                        "keychain error: no secret store is configured"));
        }
        api_key = VQ_TRY(engine.secrets->get(*key));
    }
    auto provider = VQ_TRY(engine.ai_providers->make_provider(
        ai_provider_setup(id, settings, std::move(api_key), process_environment(),
                          engine.ai_endpoints)));
    return std::shared_ptr<AiProvider>(
        std::make_shared<CallLogProvider>(std::move(provider), ai_handle_model(id, settings),
                                          engine.ai_call_recorder, engine.shared_clock()));
}

ApiStatus refuse_unselected_billed_provider(const Settings& settings,
                                            std::optional<AiProviderId> requested) {
    if (requested && is_pay_per_use(*requested) && settings.ai_provider != requested) {
        return unexpected(api_error_invalid_input(std::string(provider_display_name(*requested)) +
                                                  " is billed per use. Select it in Settings "
                                                  "\u203A AI to use it."));
    }
    return {};
}

ApiResult<AiProviderId> primary_ai_provider(const Settings& settings,
                                            std::optional<AiProviderId> requested) {
    const std::optional<AiProviderId> primary = requested ? requested : settings.ai_provider;
    if (!primary) {
        return unexpected(api_error(kAiNotConfigured,
                                    "No AI provider is set up. Choose one in Settings \u203A AI."));
    }
    return *primary;
}

ApiResult<std::shared_ptr<AiProvider>> build_provider_chain(Engine& engine,
                                                            std::optional<AiProviderId> requested) {
    const Settings settings = VQ_TRY(load_settings(engine));
    VQ_TRY(refuse_unselected_billed_provider(settings, requested));
    if (engine.preset_ai_provider) {
        return std::shared_ptr<AiProvider>(
            std::make_shared<CallLogProvider>(engine.preset_ai_provider, settings.ai_model,
                                              engine.ai_call_recorder, engine.shared_clock()));
    }
    const AiProviderId primary = VQ_TRY(primary_ai_provider(settings, requested));
    std::vector<AiProviderId> candidates{primary};
    if (settings.ai_fallback) {
        for (AiProviderId id : kFallbacks) {
            if (id != primary) candidates.push_back(id);
        }
    }
    std::vector<std::shared_ptr<AiProvider>> kept;
    for (AiProviderId id : candidates) {
        auto handle = VQ_TRY(make_ai_provider_handle(engine, id, settings));
        // A stand-in never bills the owner, whatever it turns out to be.
        if (!kept.empty() && reports_pay_per_use(*handle)) continue;
        kept.push_back(std::move(handle));
    }
    return std::shared_ptr<AiProvider>(
        std::make_shared<ProviderChain>(std::move(kept), engine.provider_limits,
                                        engine.shared_clock()));
}

}  // namespace vorlaquin::engine
