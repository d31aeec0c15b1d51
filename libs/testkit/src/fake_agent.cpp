#include "vorlaquin/testkit/fake_agent.hpp"

#include <fstream>
#include <sstream>

namespace vorlaquin::testkit {

namespace fs = std::filesystem;

namespace {

std::string answer_key(std::string_view first) {
    std::string out;
    for (const char c : first) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        out += plain ? c : '_';
    }
    return out;
}

}  // namespace

FakeAgent::FakeAgent(const fs::path& folder, std::string_view program)
    : program_(folder / std::string(program)),
      state_(folder / ("fake-" + std::string(program))) {
    fs::create_directories(state_);
    const std::string s = state_.string();
    std::ofstream(program_) << "#!/bin/sh\n"
                               "F='" << s << "'\n"
                               "n=$(cat \"$F/starts\" 2>/dev/null || echo 0)\n"
                               "echo $((n + 1)) > \"$F/starts\"\n"
                               "k=$(printf '%s' \"$1\" | tr -c 'a-zA-Z0-9' '_')\n"
                               "A=\"$F/default\"\n"
                               "if [ -n \"$1\" ] && [ -f \"$F/answer-$k.out\" ]; then A=\"$F/answer-$k\"; fi\n"
                               ": > \"$F/args\"\n"
                               "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$F/args\"; done\n"
                               "pwd > \"$F/cwd\"\n"
                               "ls -A | sort > \"$F/cwd_files\"\n"
                               "rm -rf \"$F/cwd_copy\"; mkdir -p \"$F/cwd_copy\"\n"
                               // Only a run folder is copied: a probe runs in the caller's folder.
                               "case \"$(basename \"$PWD\")\" in vorlaquin-ai-*) cp -R . \"$F/cwd_copy\";; esac\n"
                               "env > \"$F/env\"\n"
                               "if [ -t 0 ]; then : > \"$F/stdin\"; else cat > \"$F/stdin\"; fi\n"
                               "cat \"$A.out\"\n"
                               "cat \"$A.err\" >&2 2>/dev/null\n"
                               "exit \"$(cat \"$A.code\")\"\n";
    fs::permissions(program_, fs::perms(0755));
    set_answer("");
}

void FakeAgent::write(std::string_view name, std::string_view text) const {
    std::ofstream(state_ / std::string(name), std::ios::binary | std::ios::trunc) << text;
}

std::string FakeAgent::read(std::string_view name) const {
    std::ifstream in(state_ / std::string(name), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void FakeAgent::set_answer(std::string_view stdout_text, int exit_code,
                           std::string_view stderr_text) {
    write("default.out", stdout_text);
    write("default.err", stderr_text);
    write("default.code", std::to_string(exit_code));
}

void FakeAgent::set_answer_for(std::string_view first, std::string_view stdout_text,
                               int exit_code) {
    const std::string key = "answer-" + answer_key(first);
    write(key + ".out", stdout_text);
    write(key + ".err", "");
    write(key + ".code", std::to_string(exit_code));
}

std::size_t FakeAgent::starts() const {
    const std::string text = read("starts");
    return text.empty() ? 0 : static_cast<std::size_t>(std::stoul(text));
}

std::vector<std::string> FakeAgent::last_args() const {
    std::vector<std::string> out;
    std::istringstream in(read("args"));
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

std::string FakeAgent::last_stdin() const {
    return read("stdin");
}

std::string FakeAgent::last_cwd() const {
    std::string text = read("cwd");
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

std::vector<std::string> FakeAgent::last_cwd_files() const {
    std::vector<std::string> out;
    std::istringstream in(read("cwd_files"));
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

std::string FakeAgent::last_env(std::string_view name) const {
    std::istringstream in(read("env"));
    std::string line;
    const std::string prefix = std::string(name) + "=";
    while (std::getline(in, line)) {
        if (line.starts_with(prefix)) return line.substr(prefix.size());
    }
    return {};
}

bool FakeAgent::last_env_has(std::string_view name) const {
    std::istringstream in(read("env"));
    std::string line;
    const std::string prefix = std::string(name) + "=";
    while (std::getline(in, line)) {
        if (line.starts_with(prefix)) return true;
    }
    return false;
}

std::string FakeAgent::last_cwd_file(std::string_view relative) const {
    std::ifstream in(state_ / "cwd_copy" / std::string(relative), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace vorlaquin::testkit
