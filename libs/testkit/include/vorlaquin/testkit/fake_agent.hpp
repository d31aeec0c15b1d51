// A stand-in for any command-line AI agent (grok, codex, cursor-agent, opencode, gemini, agy): a
// shell script named after the program in a test's folder. Every start is recorded (its
// arguments, one a line, standard input, working folder with the files in it, and the
// environment); each start answers with the standard output, standard error and exit code the
// test set for the first argument it was given, else with the default answer.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vorlaquin::testkit {

class FakeAgent {
  public:
    FakeAgent(const std::filesystem::path& folder, std::string_view program);

    const std::filesystem::path& program() const { return program_; }
    std::filesystem::path folder() const { return program_.parent_path(); }

    // The answer of every start whose first argument is not scripted.
    void set_answer(std::string_view stdout_text, int exit_code = 0,
                    std::string_view stderr_text = "");
    // The answer of starts whose first argument is `first` (e.g. "--help", "--version", "status").
    void set_answer_for(std::string_view first, std::string_view stdout_text, int exit_code = 0);

    // The number of starts so far.
    std::size_t starts() const;
    // What the last start got.
    std::vector<std::string> last_args() const;
    std::string last_stdin() const;
    std::string last_cwd() const;
    std::vector<std::string> last_cwd_files() const;  // sorted names, including dot files
    // The value of a variable in the last start's environment; empty when unset.
    std::string last_env(std::string_view name) const;
    bool last_env_has(std::string_view name) const;
    // A file the last start found in its working folder, copied when it started.
    std::string last_cwd_file(std::string_view relative) const;

  private:
    void write(std::string_view name, std::string_view text) const;
    std::string read(std::string_view name) const;

    std::filesystem::path program_;
    std::filesystem::path state_;
};

}  // namespace vorlaquin::testkit
