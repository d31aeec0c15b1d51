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
// The core is shared by every call of its provider; its caches (the copy it settled on, probe
// outputs, the account status) share one lock, held while a cached value is read or replaced,
// never across a run: two calls that find nothing cached both probe, and the later store wins.
#pragma once

#include <chrono>
#include <functional>
#include <map>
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

    // The program the last installation listing settled on (the newest copy).
    std::optional<std::string> cached_installation() const;
    void cache_installation(std::optional<std::string> path);

    // Remembered outputs of short probes such as --help and --version, by key.
    std::optional<std::string> cached_probe(const std::string& key) const;
    void cache_probe(const std::string& key, std::string output);
    // The account status read last; none until one is read or after it was forgotten.
    std::optional<CliAccountStatus> cached_account() const;
    void cache_account(std::optional<CliAccountStatus> status);

  private:
    DiscoveryContext context_;
    EnvList snapshot_;
    CliProviderSettings settings_;
    std::shared_ptr<ProcessRunner> runner_;
    mutable std::mutex cache_mutex_;
    std::optional<std::string> installation_;
    std::map<std::string, std::string> probes_;
    std::optional<CliAccountStatus> account_;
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

// One run of the provider's program: for a request (its time limit) or a short probe (20 s).
struct CliRun {
    std::vector<std::string> args;
    EnvList extra_env;
    std::optional<std::string> cwd;
    std::optional<std::string> stdin_bytes;
    std::chrono::milliseconds time_limit{kDefaultTimeLimit};
};

inline constexpr std::chrono::seconds kProbeTimeLimit{20};

// Picks the program (the configured path when it names a regular file, else the cached one, else
// the first installation found; none: `not_installed` "no installation found"), builds its
// environment and runs it. Runner errors carry the provider's id.
Result<RunOutput, AiError> run_cli_program(const CliProviderCore& core, const CliRun& run,
                                           std::stop_token cancel);

// A short run with `args`: no input, no working folder, 20 seconds.
Result<RunOutput, AiError> probe_cli(const CliProviderCore& core,
                                     const std::vector<std::string>& args, std::stop_token cancel);

// The output (standard output, a line feed, standard error) of a probe, remembered per provider
// object and configured program; a failed or blank probe gives "" and is tried again next time.
// Probes run with a cancellation of their own.
std::string probe_cli_cached(CliProviderCore& core, const std::vector<std::string>& args);

// The remembered account status, else `read` (remembered when it succeeds).
using AccountRead = std::function<Result<CliAccountStatus, AiError>()>;
Result<CliAccountStatus, AiError> cached_account_status(CliProviderCore& core,
                                                        const AccountRead& read);
void forget_account_status(CliProviderCore& core);

// The installed copies with their versions (each candidate's --version), newest first (no version
// last; ties keep discovery's order); the newest is remembered for later runs. A configured
// program found among them is moved to the front of the list.
std::vector<AiInstallation> list_cli_installations(CliProviderCore& core);

// -1, 0 or 1 as version `a` is older than, the same as or newer than `b` ("2.1.10" > "2.1.9",
// "2.1.0" > "2.1"; a "-"/"+" suffix is ignored; a part that is not a number counts as 0).
int compare_versions(std::string_view a, std::string_view b);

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
