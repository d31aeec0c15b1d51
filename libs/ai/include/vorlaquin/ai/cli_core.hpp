// The shared core of every command-line provider (Claude Code, Codex, OpenCode, Gemini CLI,
// Cursor, Grok, Antigravity): the discovery context and a snapshot of the app's environment taken
// when the core is built, the provider's settings, the process runner and the cache of the copy it
// last settled on. Around it: the environment every AI program is started with, the run of one
// program for one request, the sign-in guard and the reading of a failed run.
//
// AI programs never inherit the app's environment: a child gets the allowed variables of the
// snapshot, a rebuilt search path, NO_COLOR=1, TERM=dumb, CI=1 and the provider's extra variables
// for the run, from which credential variables are always removed.
//
// The core is shared by every call of its provider; only the cache has a lock, held while the
// cached path is read or replaced, never across a run.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/ai/discovery.hpp"
#include "vorlaquin/ai/error.hpp"
#include "vorlaquin/ai/process.hpp"
#include "vorlaquin/ai/provider.hpp"

namespace vorlaquin::ai {

// The 42 variables a child may inherit, matched exactly.
extern const std::vector<std::string_view> kChildEnvAllowlist;
// The 9 credential variables dropped from a provider's extra variables.
extern const std::vector<std::string_view> kChildEnvCredentials;

struct CliProviderSettings {
    std::optional<std::string> program_path;
    std::optional<std::string> model;
    std::optional<std::string> effort;
    bool allow_api_billing = false;  // may the program sign in with a pay-per-use API key
};

class CliProviderCore {
  public:
    // Reads the discovery context and the environment snapshot from the process and installs the
    // system runner. Never fails.
    CliProviderCore(AiProviderId provider, CliProviderSettings settings);
    // With everything given, for tests and for providers that bring their own runner.
    CliProviderCore(AiProviderId provider, CliProviderSettings settings, DiscoveryContext context,
                    EnvList snapshot, std::shared_ptr<ProcessRunner> runner);

    AiProviderId provider() const { return provider_; }
    const DiscoveryContext& context() const { return context_; }
    const EnvList& snapshot() const { return snapshot_; }
    const CliProviderSettings& settings() const { return settings_; }
    const ProcessRunner& runner() const { return *runner_; }

    std::optional<std::string> cached_installation() const;
    void cache_installation(std::optional<std::string> path);

  private:
    DiscoveryContext context_;
    EnvList snapshot_;
    CliProviderSettings settings_;
    std::shared_ptr<ProcessRunner> runner_;
    mutable std::mutex cache_mutex_;
    std::optional<std::string> installation_;
    AiProviderId provider_;
};

// The app's environment as (name, value) pairs in the order the system lists them; variables
// whose name or value is not UTF-8 are left out.
EnvList environment_snapshot();

// The child's whole environment: allowed snapshot variables, then PATH (the program's folder,
// HOME/.local/bin, /opt/homebrew/bin, /usr/local/bin, the snapshot's PATH; each once), NO_COLOR,
// TERM, CI, then `extra` without credentials; a name given twice keeps its last value and place.
EnvList child_environment(const CliProviderCore& core, const std::optional<std::string>& program,
                          const EnvList& extra);

// One run of the provider's program for one request.
struct CliRun {
    std::vector<std::string> args;
    EnvList extra_env;
    std::optional<std::string> cwd;
    std::optional<std::string> stdin_bytes;
};

// Picks the program (the configured path when it names a regular file, else the cached one, else
// the first installation found; none: `not_installed` "no installation found"), builds its
// environment and runs it with the request's time limit. Runner errors carry the provider's id.
Result<RunOutput, AiError> run_cli_program(const CliProviderCore& core, const AiRequest& request,
                                           const CliRun& run, std::stop_token cancel);

// Nothing when the program may be used; else `not_signed_in`: with the account's detail (or "not
// signed in"), or, for a pay-per-use API key the settings do not allow, "{provider} is signed in
// with a pay-per-use API key. Sign in with your subscription, or allow API billing for this
// provider in Settings."
std::optional<AiError> check_sign_in(const CliProviderCore& core, const CliAccountStatus& status);

// The error of a failed run, its kind read from known phrases of standard error + "\n" + standard
// output (exit code 127: `not_installed`); detail "exit code {code}: {output}" (or the output
// alone after a signal), redacted to 800 characters.
AiError classify_cli_failure(AiProviderId provider, std::optional<int> exit_code,
                             std::string_view stdout_text, std::string_view stderr_text);

}  // namespace vorlaquin::ai
