// The terminal commands that set each AI provider up: install it, sign in (or start it), finish.
// The AI status shows them in its set-up steps and the desktop's set-up action opens a terminal for
// a step's command.
//
// Commands that pipe a script downloaded from the vendor into `bash` are shown only, next to the
// vendor's install page: the app never runs them (`runnable` is false), so nothing it starts
// executes code fetched at that moment. Pure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "vorlaquin/ai/provider_id.hpp"

namespace vorlaquin::ai {

enum class SetupStepKind : std::uint8_t { install, sign_in, finish };

struct SetupCommand {
    std::string text;
    bool runnable = true;                     // false: shown only, never run by the app
    std::optional<std::string> install_page;  // the vendor's page, for commands shown only
    friend bool operator==(const SetupCommand&, const SetupCommand&) = default;
};

struct ProviderSetupInfo {
    std::optional<SetupCommand> install;
    std::optional<SetupCommand> sign_in;
    std::optional<SetupCommand> finish;
};

// The Ollama model pulled by its finish step and used when no model is configured.
inline constexpr std::string_view kOllamaDefaultModel = "qwen3:8b";

ProviderSetupInfo provider_setup_info(AiProviderId provider);
// The command of one step, or none.
const std::optional<SetupCommand>& setup_step(const ProviderSetupInfo& info, SetupStepKind step);

}  // namespace vorlaquin::ai
