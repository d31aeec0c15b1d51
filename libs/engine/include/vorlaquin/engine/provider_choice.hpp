// Which AI provider a task talks to. Every AI task (of a job or of a command), `job.resume` with a
// provider and the AI pause's switch build their provider here: the requested provider, else the
// one selected in Settings, followed (when Settings allow fallbacks) by the other providers that
// run on the user's computer. The two pay-per-use providers are used only when Settings select
// them, and are never fallbacks.
//
// Blocking: reads the settings under the database lock and API keys from the secret store. Safe
// from any thread.
#pragma once

#include <memory>
#include <optional>

#include "vorlaquin/engine/ai_provider.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/settings.hpp"

namespace vorlaquin::engine {

class Engine;

inline constexpr std::string_view kAiNotConfigured = "ai_not_configured";

// The checks every AI task passes before anything is built: a pay-per-use provider is refused
// unless Settings select it ("{name} is billed per use. Select it in Settings › AI to use it.",
// `invalid_input`), and the task's provider is the requested one, else Settings' one, else
// `ai_not_configured`.
ApiStatus refuse_unselected_billed_provider(const Settings& settings,
                                            std::optional<AiProviderId> requested);
ApiResult<AiProviderId> primary_ai_provider(const Settings& settings,
                                            std::optional<AiProviderId> requested);

// The provider for a task: the engine's preset provider when it has one, else a `ProviderChain`.
// Errors: the settings error; `invalid_input` "{name} is billed per use. Select it in Settings ›
// AI to use it." for a pay-per-use provider that Settings do not select; `ai_not_configured` when
// nothing is requested or selected; the first provider that cannot be made.
ApiResult<std::shared_ptr<AiProvider>> build_provider_chain(Engine& engine,
                                                            std::optional<AiProviderId> requested);

// One provider's handle: its back end (with the API key from the secret store for the pay-per-use
// providers, keys "ai.anthropic_api" and "ai.openrouter"), the model (Settings' `aiModel` when
// Settings select this provider, else the provider's default) and the AI call log. A secret store
// failure is its `secret_store_error`.
ApiResult<std::shared_ptr<AiProvider>> make_ai_provider_handle(Engine& engine, AiProviderId id,
                                                               const Settings& settings);

}  // namespace vorlaquin::engine
