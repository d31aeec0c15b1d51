// The fixed command lines of the command-line providers and the texts they read back: Claude
// Code's answer-only arguments and standard input (from the capabilities its --help shows), Grok's
// answer-only arguments, the version in a --version banner, and Antigravity's help text and JSON
// answer. Prompts never travel on a command line: only through standard input or a file.
//
// Pure; the version pattern is compiled once, on first use.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/ai/request.hpp"
#include "vorlaquin/base/result.hpp"

namespace vorlaquin::ai {

// Each flag is set when the --help text contains its option (plain, case-sensitive).
struct ClaudeCodeCaps {
    bool json_schema = false;             // "--json-schema"
    bool effort = false;                  // "--effort"
    bool tools = false;                   // "--tools " (with the space)
    bool no_session_persistence = false;  // "--no-session-persistence"
    bool safe_mode = false;               // "--safe-mode"
    bool strict_mcp_config = false;       // "--strict-mcp-config"
    bool disable_slash_commands = false;  // "--disable-slash-commands"
    bool dont_ask = false;                // "dontAsk"
    bool print = false;                   // "--print"
    bool disallowed_tools = false;        // "--disallowedTools" or "--disallowed-tools"
    bool system_prompt_file = false;      // "--system-prompt-file" or "--system-prompt[-file]"
    bool input_format = false;            // "--input-format"
    friend bool operator==(const ClaudeCodeCaps&, const ClaudeCodeCaps&) = default;
};

ClaudeCodeCaps probe_claude_code_caps(std::string_view help);

// The arguments of one answer-only run (program name not included). With `system_prompt_in_file`
// the system prompt goes in "system-prompt.md" of `run_folder`, which the provider writes.
std::vector<std::string> claude_code_args(const ClaudeCodeCaps& caps, bool system_prompt_in_file,
                                          const AiRequest& request,
                                          const std::filesystem::path& run_folder,
                                          const std::optional<std::string>& model,
                                          const std::optional<std::string>& effort);

// The standard input: the prompt (wrapped after the system prompt in <instructions> tags unless
// that goes in a file); as one stream-JSON user message line when `stream_json` and the request
// has images.
std::string claude_code_stdin(bool system_prompt_in_file, bool stream_json,
                              const AiRequest& request);

// JSON output, one turn, no sub-agents, web search, self-update or tools; the prompt in a file.
std::vector<std::string> grok_answer_only_args(const std::optional<std::string>& model,
                                               const std::filesystem::path& working_folder,
                                               const std::filesystem::path& prompt_file);

// The first "1.2.3" version (with an optional "-"/"+" suffix) in a banner; none without one.
std::optional<std::string> version_in_text(std::string_view text);

// How a program can take the prompt without putting it on the command line.
enum class PromptChannel : std::uint8_t { stream_json_stdin, stdin_text, prompt_file };

struct AntigravityHelp {
    bool print_timeout = false;
    bool help_present = false;
    std::optional<PromptChannel> prompt_channel;
    friend bool operator==(const AntigravityHelp&, const AntigravityHelp&) = default;
};

AntigravityHelp read_antigravity_help(std::string_view help);

// The answer text, or the error text: the "error" member (a string as it is, else its JSON), or
// "no response (status {status})".
Result<std::string, std::string> read_antigravity_answer(const nlohmann::json& value);

}  // namespace vorlaquin::ai
