// The private run folder of one command-line AI run: a fresh folder "vorlaquin-ai-XXXXXX" (mode
// 0700) in the temporary folder, the program's working folder, holding only what the run needs
// (a prompt or system-prompt file, a settings file that forbids the agent's tools). It is removed
// with everything in it when its handle goes, whether the run succeeded, failed or was cancelled;
// a failure to remove it is ignored.
//
// Each run has its own folder, so runs share no files. Failures are `provider_error` values whose
// detail carries the system's error text.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "vorlaquin/ai/error.hpp"
#include "vorlaquin/base/result.hpp"

namespace vorlaquin::ai {

class RunDir {
  public:
    explicit RunDir(std::filesystem::path path) : path_(std::move(path)) {}
    RunDir(RunDir&& other) noexcept : path_(std::exchange(other.path_, {})) {}
    RunDir& operator=(RunDir&&) = delete;
    RunDir(const RunDir&) = delete;
    RunDir& operator=(const RunDir&) = delete;
    ~RunDir();

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// A new run folder under `parent` (none: the system's temporary folder). Error: "temp dir:
// {error}".
Result<RunDir, AiError> make_run_dir(
    AiProviderId provider, const std::optional<std::filesystem::path>& parent = std::nullopt);

// Creates `name` in the run folder (never over an existing file, never through a link), readable
// and writable by the owner only (0600), holding `text`. Error: "prompt file: {error}".
Result<std::filesystem::path, AiError> write_prompt_file(AiProviderId provider, const RunDir& dir,
                                                         std::string_view name,
                                                         std::string_view text);

// Writes ".cursor/cli.json", which forbids the Cursor agent shell commands, reads and writes.
// Error (provider Cursor): "lockdown config: {error}".
Result<void, AiError> write_cursor_lockdown(const RunDir& dir);
inline constexpr std::string_view kCursorLockdown =
    R"json({"permissions":{"allow":[],"deny":["Shell(*)","Read(**)","Write(**)"]}})json";

// "<instructions>\n{system}\n</instructions>\n\n{user}": the prompt of agents that take no
// separate system prompt.
std::string combined_prompt(std::string_view system, std::string_view user);

}  // namespace vorlaquin::ai
