// Whether an AI task may start: the test that commands run before they queue AI work, so that a
// command the AI could never carry out is refused at once instead of failing later in its job.
//
// The provider is the requested one, else the one selected in the settings; the two pay-per-use
// API providers only while they are the selected one. A task never starts while the data bundle
// lacks any of the prompt templates the AI tasks require. Building the provider objects belongs to
// the AI layer; this gives the provider a task would start with.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "vorlaquin/ai/prompt_pack.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/wire/command_words.hpp"

namespace vorlaquin::engine {

class Engine;

inline constexpr std::string_view kPromptsMissingMessage = "asset bundle lacks prompt templates";

// The prompt templates of the current data bundle; an empty pack when it has none or cannot be read.
std::shared_ptr<const ai::PromptPack> current_prompt_pack(Engine& engine);

// `internal` "asset bundle lacks prompt templates" when the pack lacks any required key; the missing
// keys are logged (an error event with the field "keys", the keys joined with ", ").
ApiStatus check_prompt_pack(const ai::PromptPack& pack);

// The prompt check above first; then `ai_not_configured` "No AI provider is set up. Choose one in
// Settings › AI." when nothing is requested or selected; `invalid_input` "{name} is billed per use. Select it in Settings › AI to
// use it." for an API provider requested while another one is selected; the settings' read error.
ApiResult<AiProviderId> prepare_ai_task(Engine& engine, std::optional<AiProviderId> requested);

}  // namespace vorlaquin::engine
