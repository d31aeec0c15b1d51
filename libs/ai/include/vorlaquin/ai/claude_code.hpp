// The Claude Code provider: answers a request by running the user's `claude` program once, in
// print mode, without tools, in a private run folder, and reads the JSON result it prints (the
// answer text, the structured value of the answer schema, the token usage and the model).
//
// Before a run it checks the sign-in ("claude auth status --json", remembered until a run fails or
// the status is asked for again) and the program's capabilities (its --help and --version,
// probed once per provider object): a program that cannot be run without tools is refused, never
// started. The prompt travels only on standard input or in "system-prompt.md" in the run folder,
// never on the command line.
//
// Every operation blocks its thread; calls may overlap (each run has its own folder).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "vorlaquin/ai/cli_args.hpp"
#include "vorlaquin/ai/cli_core.hpp"
#include "vorlaquin/ai/provider.hpp"

namespace vorlaquin::ai {

class ClaudeCodeProvider final : public AiProvider {
  public:
    // `run_root`: where run folders are made; none: the system's temporary folder.
    explicit ClaudeCodeProvider(std::unique_ptr<CliProviderCore> core,
                                std::optional<std::filesystem::path> run_root = std::nullopt);

    AiProviderId id() const override { return AiProviderId::claude_code; }
    bool capability_flag() const override { return true; }
    bool sees_images() const override { return true; }
    std::vector<AiInstallation> find_installation() const override;
    // Always asks the program afresh and remembers the answer for later runs.
    Result<CliAccountStatus, AiError> account_status(std::stop_token cancel) const override;
    // Sonnet, Opus, Haiku and Fable ("(latest)"), each with the five efforts; runs nothing.
    Result<std::vector<ModelEntry>, AiError> list_models(std::stop_token cancel) const override;
    // "low", "medium", "high", "xhigh", "max".
    std::vector<std::string> efforts(const std::optional<std::string>& model) const override;
    Result<AiAnswer, AiError> run(const AiRequest& request, std::stop_token cancel) const override;

  private:
    Result<CliAccountStatus, AiError> read_account(std::stop_token cancel) const;

    std::unique_ptr<CliProviderCore> core_;
    std::optional<std::filesystem::path> run_root_;
};

// The account from the output of "claude auth status --json": output that is not a JSON object
// counts as signed in ("this Claude Code version cannot report sign-in status"); broken JSON as
// signed out ("could not read `claude auth status` output"). A sign-in by API key or through a
// cloud provider is pay-per-use. Signed out: "Run `claude auth login` to sign in."
CliAccountStatus read_claude_auth_status(std::string_view stdout_text);

// Whether the system prompt goes in "system-prompt.md": the help offers the option, or the
// version's major number is 2 or more.
bool claude_uses_system_prompt_file(const ClaudeCodeCaps& caps, std::string_view version_text);

// The reply of a finished run: the result object (in stream output, the line whose "type" is
// "result"); output that is not JSON is the answer itself after a clean exit. A failed result is
// classified from its text (or the whole output when that is empty and says nothing).
Result<AiAnswer, AiError> read_claude_result(const RunOutput& output);

}  // namespace vorlaquin::ai
