// Start-up configuration of the MCP server: the command line, the environment and the one
// BridgeConfig that the bridge to the desktop app keeps for the life of the process.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vorlaquin/base/data_folder.hpp"
#include "vorlaquin/base/result.hpp"

namespace vorlaquin::mcp {

inline constexpr std::string_view server_version = "0.10.0";

struct BridgeConfig {
    std::filesystem::path data_dir;
    std::string endpoint;  // the app's Unix socket
    std::filesystem::path token_path;
    std::optional<std::string> app_path;
    std::optional<std::filesystem::path> home_dir;
    std::chrono::milliseconds connect_timeout{30'000};
    std::chrono::milliseconds call_timeout{90'000};
    bool auto_launch = true;
};

enum class CommandLine { run, help, version };

// --help/-h anywhere wins over --version/-V anywhere; everything else is ignored.
CommandLine read_command_line(std::span<const std::string> args);

// The text written for --help (eleven lines, each ending in a newline).
std::string help_text();

// VORLAQUIN_MCP_CALL_TIMEOUT_MS: an unsigned decimal with at most one leading "+", nothing else;
// raised to one second. None when the value does not parse.
std::optional<std::chrono::milliseconds> parse_call_timeout(std::string_view value);

// HOME, else USERPROFILE, each only when usable.
std::optional<std::filesystem::path> home_folder(const EnvLookup& env);

// The configuration from the environment. The error is the line for standard error when no data
// folder can be found (the program then exits with status 2).
Result<BridgeConfig, std::string> load_bridge_config(const EnvLookup& env);

}  // namespace vorlaquin::mcp
