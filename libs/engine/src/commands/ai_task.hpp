// Whether an AI task may start: the test that commands run before they queue AI work, so that a
// command the AI could never carry out is refused at once instead of failing later in its job.
//
// The provider is the requested one, else the one selected in the settings; the two pay-per-use
// API providers only while they are the selected one. Building the provider objects and copying the
// prompt templates belong to the AI layer; this gives the provider a task would start with.
#pragma once

#include <optional>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/wire/command_words.hpp"

namespace vorlaquin::engine {

class Engine;

// `ai_not_configured` "No AI provider is set up. Choose one in Settings › AI." when nothing is
// requested or selected; `invalid_input` "{name} is billed per use. Select it in Settings › AI to
// use it." for an API provider requested while another one is selected; the settings' read error.
ApiResult<AiProviderId> prepare_ai_task(Engine& engine, std::optional<AiProviderId> requested);

}  // namespace vorlaquin::engine
