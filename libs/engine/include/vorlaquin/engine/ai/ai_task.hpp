// The preparation every AI task starts with: its own copy of the data bundle's prompt templates,
// checked for every template the tasks need, and the provider it will talk to, built for this task
// alone. Commands that only decide whether to queue AI work prepare and drop the result at once.
//
// Synchronous; reads only the settings (under the database lock, inside the provider build) and
// the secret store. Nothing is written and nothing survives a failed preparation.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "vorlaquin/ai/pool.hpp"
#include "vorlaquin/ai/prompt_pack.hpp"
#include "vorlaquin/ai/provider.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/wire/command_words.hpp"

namespace vorlaquin::engine {

class Engine;

inline constexpr std::string_view kPromptsMissingMessage = "asset bundle lacks prompt templates";

// What a prepared task holds for its whole run. The client is the task's own, so a provider switch
// after a usage-limit pause reaches no other task; the pool is the engine's one AI pool (it lives
// as long as the engine); the prompts are the copy taken at preparation and never change.
struct AiTaskContext {
    std::shared_ptr<ai::AiClient> client;
    ai::AiPool* pool = nullptr;
    std::shared_ptr<const ai::PromptPack> prompts;
};

// The prompt templates of the current data bundle; an empty pack when it has none or cannot be read.
std::shared_ptr<const ai::PromptPack> current_prompt_pack(Engine& engine);

// `internal` "asset bundle lacks prompt templates" when the pack lacks any required key; a warning
// with that message lists the missing keys in the field "missing" (a JSON array, table order).
ApiStatus check_prompt_pack(const ai::PromptPack& pack);

// The prompt check above first, then the task's provider (`build_provider_chain`, whose errors
// pass unchanged: `ai_not_configured` "No AI provider is set up. Choose one in Settings › AI." when
// nothing is requested or selected, `invalid_input` "{name} is billed per use. Select it in
// Settings › AI to use it.", the settings' read error, a provider that cannot be made).
ApiResult<AiTaskContext> prepare_ai_task(Engine& engine, std::optional<AiProviderId> requested);

// Whether a preparation with no requested provider succeeds; the context is dropped at once.
bool ai_task_available(Engine& engine);

}  // namespace vorlaquin::engine
