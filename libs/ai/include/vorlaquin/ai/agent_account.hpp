// The sign-in of agents that keep no account command: a credentials file in the agent's own
// folder (a subscription sign-in), else a non-empty key variable in the app's environment (a
// pay-per-use key, which `check_sign_in` refuses unless the settings allow API billing).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "vorlaquin/ai/process.hpp"
#include "vorlaquin/ai/provider.hpp"

namespace vorlaquin::ai {

// A variable of the environment snapshot when it is set and not empty (the last one wins).
std::optional<std::string> snapshot_value(const EnvList& snapshot, std::string_view name);

struct AgentSignIn {
    std::string_view credentials_file;  // e.g. "oauth_creds.json"
    std::string_view file_label;        // e.g. "Google account"
    std::string_view key_variable;      // e.g. "GEMINI_API_KEY"
    std::string_view hint;              // the detail when not signed in
};

CliAccountStatus read_agent_sign_in(const AgentSignIn& sign_in,
                                    const std::optional<std::filesystem::path>& config_dir,
                                    const EnvList& snapshot);

// The key variable to pass on to the program: only when the sign-in rests on it.
EnvList agent_key_env(const AgentSignIn& sign_in, const CliAccountStatus& status,
                      const EnvList& snapshot);

}  // namespace vorlaquin::ai
