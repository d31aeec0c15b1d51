#include "vorlaquin/ai/cli_args.hpp"

#include <re2/re2.h>
#include <nlohmann/json.hpp>

#include "vorlaquin/ai/run_dir.hpp"
#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::ai {

namespace {

bool has(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

constexpr std::string_view kClaudeDisallowedTools =
    "Bash,Edit,Write,MultiEdit,NotebookEdit,WebFetch,WebSearch,Task,Read,Glob,Grep";

std::string prompt_text(bool system_prompt_in_file, const AiRequest& request) {
    if (system_prompt_in_file) return request.prompt;
    return combined_prompt(request.system, request.prompt);
}

std::string path_text(const std::filesystem::path& path) {
    const std::string& native = path.native();
    if (is_valid_utf8(native)) return native;
    std::string out;
    std::size_t pos = 0;
    while (pos < native.size()) append_utf8(out, decode_utf8(native, pos));
    return out;
}

}  // namespace

ClaudeCodeCaps probe_claude_code_caps(std::string_view help) {
    ClaudeCodeCaps caps;
    caps.json_schema = has(help, "--json-schema");
    caps.effort = has(help, "--effort");
    caps.tools = has(help, "--tools ");
    caps.no_session_persistence = has(help, "--no-session-persistence");
    caps.safe_mode = has(help, "--safe-mode");
    caps.strict_mcp_config = has(help, "--strict-mcp-config");
    caps.disable_slash_commands = has(help, "--disable-slash-commands");
    caps.dont_ask = has(help, "dontAsk");
    caps.print = has(help, "--print");
    caps.disallowed_tools = has(help, "--disallowedTools") || has(help, "--disallowed-tools");
    caps.system_prompt_file =
        has(help, "--system-prompt-file") || has(help, "--system-prompt[-file]");
    caps.input_format = has(help, "--input-format");
    return caps;
}

std::vector<std::string> claude_code_args(const ClaudeCodeCaps& caps, bool system_prompt_in_file,
                                          const AiRequest& request,
                                          const std::filesystem::path& run_folder,
                                          const std::optional<std::string>& model,
                                          const std::optional<std::string>& effort) {
    std::vector<std::string> args;
    if (caps.input_format && !request.images.empty()) {
        args = {"-p",        "--output-format", "stream-json",
                "--verbose", "--input-format",  "stream-json"};
    } else {
        args = {"-p", "--output-format", "json"};
    }
    if (system_prompt_in_file) {
        args.push_back("--system-prompt-file");
        args.push_back(path_text(run_folder / "system-prompt.md"));
    }
    if (caps.tools) {
        args.push_back("--tools");
        args.push_back("");
    }
    if (!caps.tools || caps.disallowed_tools) {
        args.push_back("--disallowedTools");
        args.push_back(std::string(kClaudeDisallowedTools));
    }
    if (caps.no_session_persistence) args.push_back("--no-session-persistence");
    if (caps.safe_mode) args.push_back("--safe-mode");
    if (caps.disable_slash_commands) args.push_back("--disable-slash-commands");
    if (caps.strict_mcp_config) {
        args.push_back("--strict-mcp-config");
        args.push_back("--mcp-config");
        args.push_back(R"({"mcpServers":{}})");
    }
    if (caps.dont_ask) {
        args.push_back("--permission-mode");
        args.push_back("dontAsk");
    }
    if (model) {
        args.push_back("--model");
        args.push_back(*model);
    }
    if (effort && caps.effort) {
        args.push_back("--effort");
        args.push_back(*effort);
    }
    if (caps.json_schema) {
        args.push_back("--json-schema");
        args.push_back(request.schema ? to_compact_json(*request.schema) : "null");
    }
    return args;
}

std::string claude_code_stdin(bool system_prompt_in_file, bool stream_json,
                              const AiRequest& request) {
    std::string text = prompt_text(system_prompt_in_file, request);
    if (!stream_json || request.images.empty()) return text;
    AiRequest with_text = request;
    with_text.prompt = std::move(text);
    // nlohmann::json keeps members sorted by name: "message" before "type", "content" before
    // "role".
    const nlohmann::json line{
        {"type", "user"}, {"message", {{"role", "user"}, {"content", message_content(with_text)}}}};
    return to_compact_json(line) + "\n";
}

std::vector<std::string> grok_answer_only_args(const std::optional<std::string>& model,
                                               const std::filesystem::path& working_folder,
                                               const std::filesystem::path& prompt_file) {
    std::vector<std::string> args{"--output-format",
                                  "json",
                                  "--max-turns",
                                  "1",
                                  "--no-subagents",
                                  "--disable-web-search",
                                  "--no-auto-update",
                                  "--disallowed-tools",
                                  "run_terminal_cmd,Agent",
                                  "--cwd",
                                  path_text(working_folder)};
    for (const char* pattern :
         {"Bash(*)", "Edit(*)", "Write(*)", "Read(*)", "Grep(*)", "WebFetch(*)", "MCPTool(*)"}) {
        args.push_back("--deny");
        args.push_back(pattern);
    }
    if (model) {
        args.push_back("-m");
        args.push_back(*model);
    }
    args.push_back("-p");
    args.push_back("--prompt-file");
    args.push_back(path_text(prompt_file));
    return args;
}

std::optional<std::string> version_in_text(std::string_view text) {
    static const RE2 pattern(R"((\d+\.\d+\.\d+(?:[-+][A-Za-z0-9.-]+)*))");
    std::string version;
    if (!RE2::PartialMatch(text, pattern, &version)) return std::nullopt;
    return version;
}

AntigravityHelp read_antigravity_help(std::string_view help) {
    AntigravityHelp out;
    out.print_timeout = has(help, "--print-timeout");
    out.help_present = !trim_unicode(help).empty();
    if (has(help, "--input-format") && has(help, "stream-json")) {
        out.prompt_channel = PromptChannel::stream_json_stdin;
    } else if (help.empty()) {
        out.prompt_channel = std::nullopt;
    } else if (has(ascii_lower(help), "stdin")) {
        out.prompt_channel = PromptChannel::stdin_text;
    } else if (has(help, "--prompt-file")) {
        out.prompt_channel = PromptChannel::prompt_file;
    }
    return out;
}

Result<std::string, std::string> read_antigravity_answer(const nlohmann::json& value) {
    if (value.is_object()) {
        if (auto error = value.find("error"); error != value.end() && !error->is_null()) {
            return unexpected(error->is_string() ? error->get<std::string>()
                                                 : to_compact_json(*error));
        }
        if (auto response = json_string(value, "response")) return *response;
    }
    std::string status = "unknown";
    if (value.is_object()) {
        if (auto s = json_string(value, "status")) status = *s;
    }
    return unexpected("no response (status " + status + ")");
}

}  // namespace vorlaquin::ai
