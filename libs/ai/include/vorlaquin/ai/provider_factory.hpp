// Building the provider object of one AI back end from what the engine resolved for it (settings,
// key, folders). A provider object never changes once built; the engine builds new ones when the
// settings or keys change.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "vorlaquin/ai/provider.hpp"

namespace vorlaquin::ai {

// What one provider object is built from.
struct AiProviderSetup {
    AiProviderId id = AiProviderId::claude_code;
    // From the settings only when they are for this provider: model, effort name, program path
    // (the last for command-line agents only).
    std::optional<std::string> model;
    std::optional<std::string> effort;
    std::optional<std::string> binary_path;
    // Command-line agents: may the program sign in with a pay-per-use API key.
    bool allow_api_billing = false;
    // Ollama and the two HTTP APIs.
    std::optional<std::string> base_url;
    std::optional<std::string> api_key;
    std::uint32_t output_limit = 0;  // the HTTP APIs' max_tokens
    // Ollama: where to look for its program.
    std::optional<std::string> search_path;
    std::optional<std::string> search_home;
    // Gemini: its configuration folder. Grok: its home folder.
    std::optional<std::filesystem::path> config_dir;
};

// Never fails. Command-line agents read the app's environment (search path, home, the variables a
// child may inherit) when they are built.
std::shared_ptr<AiProvider> make_provider(const AiProviderSetup& setup);

}  // namespace vorlaquin::ai
