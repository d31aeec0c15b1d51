// Registering the MCP server with an AI client (`mcp.install`, carried out by the window's
// `dispatch`). Claude Code and Codex have a program that manages their MCP servers (`claude`,
// `codex`): it is asked first (its old entry removed, then the new one added), and the client's
// configuration file is edited only when the program is missing or fails. The other clients' files
// are always edited directly (mcp_client_config.hpp).
//
// The program is looked for in the absolute folders of PATH (an empty or relative entry is
// skipped, so a program planted in the working folder never runs), then under the home folder in
// .local/bin, .claude/local, .npm-global/bin, .bun/bin, .volta/bin and AppData/Roaming/npm, then in
// the fixed folders (/opt/homebrew/bin, /usr/local/bin); the first regular file of that name wins.
// It runs through the AI layer's process runner with no shell, the desktop's own environment,
// standard input at end of file, and a 30-second limit.
//
// Blocking: a registration waits for the program runs; callers run it on the blocking pool.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mcp_client_config.hpp"
#include "vorlaquin/ai/process.hpp"
#include "vorlaquin/engine/api_error.hpp"

namespace vorlaquin::desktop {

struct ClientCliSpec {
    std::string program;  // "claude" or "codex"
    std::vector<std::string> remove_args;
    std::vector<std::string> add_args;
};

// The program and its two argument lists for Claude Code and Codex; none for the other clients.
std::optional<ClientCliSpec> client_cli_spec(const McpInstallTarget& target);

// Where client programs are looked for and how they are run.
struct ClientCliHost {
    std::optional<std::string> path_env;  // the desktop's PATH; none: only the other folders
    std::vector<std::filesystem::path> fixed_folders = {"/opt/homebrew/bin", "/usr/local/bin"};
    std::shared_ptr<const ai::ProcessRunner> runner;
    ai::EnvList env;  // what the program inherits: the desktop's environment
    std::chrono::milliseconds time_limit{std::chrono::seconds(30)};

    // PATH and the environment of this process, the system runner.
    static ClientCliHost system();
};

// The candidate folders, in search order.
std::vector<std::filesystem::path> client_cli_folders(const ClientCliHost& host,
                                                      const std::filesystem::path& home);
std::optional<std::filesystem::path> find_client_cli(const ClientCliHost& host,
                                                     const std::filesystem::path& home,
                                                     std::string_view program);

// One run: nothing on exit code 0; otherwise the error text: the runner's (not started, I/O),
// "timed out" (the program was killed), or standard error, trimmed (possibly empty).
Result<void, std::string> run_client_cli(const ClientCliHost& host,
                                         const std::filesystem::path& program,
                                         const std::vector<std::string>& args);

// The program's registration with the configuration file as fallback: "registered with
// `{program} mcp add`", or "updated {path}" after the file was written. A failed registration
// logs the warning "CLI install failed; editing config" (`cli`, `error`); a missing program goes
// to the file silently.
engine::ApiResult<std::string> register_with_client_cli(const ClientCliHost& host,
                                                        const McpInstallTarget& target,
                                                        const ClientCliSpec& spec);

// What a registration takes from the running program.
struct McpBridgeSources {
    std::optional<std::string> home;                   // the engine's home folder
    std::optional<std::filesystem::path> server_path;  // vorlaquin-mcp beside the program
    std::filesystem::path data_dir;
};

// Registers the server with `client`: `unsupported` "home directory unknown", `unsupported` "the
// MCP bridge (vorlaquin-mcp) is not bundled in this build", or the registration's error. Success
// logs "MCP bridge installed" (`client` as its log name, `done`) and gives the done text.
engine::ApiResult<std::string> install_mcp_bridge(const McpBridgeSources& sources,
                                                  engine::McpClientId client,
                                                  const ClientCliHost& host);

}  // namespace vorlaquin::desktop
