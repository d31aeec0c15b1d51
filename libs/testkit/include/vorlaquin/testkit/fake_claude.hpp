// A stand-in for the Claude Code program: a shell script in a test's folder that answers from
// files the test sets (the sign-in status, --help, --version, the result of a print-mode run with
// its exit code and standard error) and records what each print-mode run got: its arguments (one
// a line), standard input, working folder, the files in that folder and the system-prompt file
// with its mode.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vorlaquin::testkit {

class FakeClaude {
  public:
    // Writes the program as `folder`/claude and its answers beside it (folder/fake-claude).
    explicit FakeClaude(const std::filesystem::path& folder);

    const std::filesystem::path& program() const { return program_; }

    void set_auth(std::string_view stdout_text);
    void set_help(std::string_view text);
    void set_version(std::string_view text);
    void set_result(std::string_view stdout_text, int exit_code = 0,
                    std::string_view stderr_text = "");
    // A print-mode run sleeps this long before it answers (0: not at all).
    void set_delay_seconds(int seconds);

    // The first argument of every start, in order ("auth", "--help", "--version", "-p" ...).
    std::vector<std::string> starts() const;
    std::vector<std::string> last_args() const;
    std::string last_stdin() const;
    std::filesystem::path last_cwd() const;
    // Names of the files in the run's working folder when it started, sorted.
    std::vector<std::string> last_cwd_files() const;
    // The system-prompt file's text and mode ("600"); empty when the run had none.
    std::string last_system_prompt() const;
    std::string last_system_prompt_mode() const;
    // The value of an environment variable in the last print-mode run; empty when unset.
    std::string last_env(std::string_view name) const;

  private:
    std::string read(std::string_view name) const;
    void write(std::string_view name, std::string_view text) const;
    std::filesystem::path program_;
    std::filesystem::path state_;
};

// A --help text that offers everything an answer-only run uses.
std::string full_claude_help();

}  // namespace vorlaquin::testkit
