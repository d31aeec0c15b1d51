// The MCP server's entry in an AI client's configuration file: where each client keeps the file,
// and the rewrite that puts the `vorlaquin` entry (the `vorlaquin-mcp` program with
// VORLAQUIN_DATA_DIR set to the data folder) into it while keeping everything else.
//
// The rewrite never leaves a half-written file: the old file stays in place until a synced
// temporary file is renamed over it, and an existing file is first copied to a backup beside it
// ("{name}.vorlaquin-backup-{secs}", or "...-{secs}-{pid}-{nanos}" when that name is taken; mode
// 0600; never deleted). A link is followed: the target is rewritten and the link stays. A file
// that is not a JSON object (or whose servers member is not an object) is refused untouched.
//
// Failures (each an ApiError without action or details; {error} is the system's text):
//     internal       "cannot resolve {P}: {error}"        the link cannot be read
//     internal       "cannot read {F}: {error}"           other than a missing file; bad UTF-8 too
//     invalid_input  "the client config is not valid JSON ({reason}); fix it and retry"
//     invalid_input  "the client config is not a JSON object"
//     invalid_input  "\"mcpServers\" in the client config is not an object"   (or "mcp")
//     internal       "cannot back up {F}: {error}"
//     internal       "config path has no parent" / "cannot create {folder}: {error}"
//     internal       "cannot write {F}: {error}"
// Blocking file work; nothing is locked, and two rewrites never share a temporary or backup name.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/wire/command_words.hpp"

namespace vorlaquin::desktop {

struct McpInstallTarget {
    std::filesystem::path home;
    std::filesystem::path server_path;  // absolute path of vorlaquin-mcp
    std::filesystem::path data_dir;
    engine::McpClientId client = engine::McpClientId::claude_code;
};

// "ClaudeCode", "Codex", "OpenCode", "Cursor", "ClaudeDesktop", "Windsurf": the client in logs.
std::string_view mcp_client_log_name(engine::McpClientId client);

// The client's configuration file under `home`: .claude.json, .codex/config.toml,
// .config/opencode/opencode.json, .cursor/mcp.json, .config/Claude/claude_desktop_config.json
// (Claude Desktop's folder on Linux) or .codeium/windsurf/mcp_config.json.
std::filesystem::path mcp_client_config_path(const std::filesystem::path& home,
                                             engine::McpClientId client);

// A TOML basic string: backslashes doubled, then double quotes escaped, in double quotes.
std::string toml_basic_string(std::string_view text);

// Writes the target client's entry into `path` (see above).
engine::ApiStatus write_mcp_client_config(const McpInstallTarget& target,
                                          const std::filesystem::path& path);

// Creates `path` exclusively with mode 0600, writes every byte, syncs it to the device and closes
// it; the errno value on failure.
Result<void, int> write_new_file_synced(const std::filesystem::path& path, std::string_view bytes);

}  // namespace vorlaquin::desktop
