#include "vorlaquin/testkit/fake_claude.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace vorlaquin::testkit {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

std::string trimmed_line(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace

FakeClaude::FakeClaude(const fs::path& folder)
    : program_(folder / "claude"), state_(folder / "fake-claude") {
    fs::create_directories(state_);
    const std::string s = state_.string();
    std::ofstream(program_) << "#!/bin/sh\n"
                               "F='"
                            << s
                            << "'\n"
                               "echo \"$1\" >> \"$F/starts\"\n"
                               "case \"$1\" in\n"
                               "  auth) cat \"$F/auth.out\"; exit 0;;\n"
                               "  --help) cat \"$F/help.out\"; exit 0;;\n"
                               "  --version) cat \"$F/version.out\"; exit 0;;\n"
                               "esac\n"
                               ": > \"$F/args\"\n"
                               "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$F/args\"; done\n"
                               "pwd > \"$F/cwd\"\n"
                               "ls -A > \"$F/cwd_files\"\n"
                               "env > \"$F/env\"\n"
                               "rm -f \"$F/system_prompt\" \"$F/system_prompt_mode\"\n"
                               "if [ -f system-prompt.md ]; then\n"
                               "  cat system-prompt.md > \"$F/system_prompt\"\n"
                               "  stat -c %a system-prompt.md > \"$F/system_prompt_mode\"\n"
                               "fi\n"
                               "cat > \"$F/stdin\"\n"
                               "d=$(cat \"$F/delay\"); if [ \"$d\" != 0 ]; then sleep \"$d\"; fi\n"
                               "cat \"$F/result.out\"\n"
                               "cat \"$F/result.err\" >&2\n"
                               "exit \"$(cat \"$F/result.code\")\"\n";
    fs::permissions(program_, fs::perms(0755));
    set_auth("");
    set_help(full_claude_help());
    set_version("2.1.3 (Claude Code)\n");
    set_result("");
    set_delay_seconds(0);
}

void FakeClaude::write(std::string_view name, std::string_view text) const {
    std::ofstream(state_ / std::string(name), std::ios::binary | std::ios::trunc) << text;
}

std::string FakeClaude::read(std::string_view name) const {
    std::ifstream in(state_ / std::string(name), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void FakeClaude::set_auth(std::string_view stdout_text) {
    write("auth.out", stdout_text);
}
void FakeClaude::set_help(std::string_view text) {
    write("help.out", text);
}
void FakeClaude::set_version(std::string_view text) {
    write("version.out", text);
}

void FakeClaude::set_result(std::string_view stdout_text, int exit_code,
                            std::string_view stderr_text) {
    write("result.out", stdout_text);
    write("result.err", stderr_text);
    write("result.code", std::to_string(exit_code));
}

void FakeClaude::set_delay_seconds(int seconds) {
    write("delay", std::to_string(seconds));
}

std::vector<std::string> FakeClaude::starts() const {
    return lines_of(read("starts"));
}
std::vector<std::string> FakeClaude::last_args() const {
    return lines_of(read("args"));
}
std::string FakeClaude::last_stdin() const {
    return read("stdin");
}
fs::path FakeClaude::last_cwd() const {
    return trimmed_line(read("cwd"));
}

std::vector<std::string> FakeClaude::last_cwd_files() const {
    auto files = lines_of(read("cwd_files"));
    std::sort(files.begin(), files.end());
    return files;
}

std::string FakeClaude::last_system_prompt() const {
    return read("system_prompt");
}
std::string FakeClaude::last_system_prompt_mode() const {
    return trimmed_line(read("system_prompt_mode"));
}

std::string FakeClaude::last_env(std::string_view name) const {
    const std::string prefix = std::string(name) + "=";
    for (const std::string& line : lines_of(read("env"))) {
        if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
    }
    return "";
}

std::string full_claude_help() {
    return "Usage: claude [options] [command] [prompt]\n"
           "  -p, --print                    Print response and exit\n"
           "  --output-format <format>       text, json or stream-json\n"
           "  --input-format <format>        text or stream-json\n"
           "  --json-schema <schema>         JSON Schema for structured output\n"
           "  --effort <level>               low, medium, high, xhigh, max\n"
           "  --tools <tools...>             Tools to offer\n"
           "  --disallowedTools, --disallowed-tools <tools...>\n"
           "  --no-session-persistence       Do not save the session\n"
           "  --strict-mcp-config            Only use --mcp-config servers\n"
           "  --disable-slash-commands       Disable slash commands\n"
           "  --permission-mode <mode>       (choices: \"default\", \"dontAsk\")\n"
           "  --system-prompt-file <file>    System prompt from a file\n"
           "  --model <model>                Model for the session\n";
}

}  // namespace vorlaquin::testkit
