// The one place that starts the AI command-line programs: one program for one request, with a
// complete, explicitly built environment, its standard input fed while its output is collected,
// and a time limit and cancellation that end it.
//
// The program file is started directly (posix_spawn, no shell) in a process group of its own; a
// time-out or a cancellation kills the whole group with SIGKILL, so helpers the program started
// end with it. A run never interprets the output: a non-zero exit code is not an error here.
// Runs block their thread and share nothing; the AI pool bounds how many run at once.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "vorlaquin/ai/error.hpp"
#include "vorlaquin/base/result.hpp"

namespace vorlaquin::ai {

using EnvList = std::vector<std::pair<std::string, std::string>>;

struct RunSpec {
    std::string program;  // the path of the program file
    std::vector<std::string> args;
    EnvList env;                     // the child's whole environment; nothing else is inherited
    std::optional<std::string> cwd;  // none: the app's own working folder
    std::optional<std::string> stdin_bytes;  // none: the null device
    std::chrono::milliseconds time_limit{std::chrono::seconds(240)};
};

struct RunOutput {
    std::string stdout_text;  // invalid UTF-8 replaced by U+FFFD
    std::string stderr_text;
    std::optional<int> exit_code;  // none when a signal ended the program
};

// Errors carry no provider; the caller stamps its own:
// `not_installed` "{program} not found"; `provider_error` "failed to start: {error}";
// `timeout` "no answer within {seconds}s"; `cancelled` "cancelled";
// `provider_error` "process I/O error: {error}". Details pass through `redact` (800).
class ProcessRunner {
  public:
    virtual ~ProcessRunner() = default;
    virtual Result<RunOutput, AiError> run(const RunSpec& spec, std::stop_token cancel) const = 0;
};

// The system runner; stateless.
class SystemProcessRunner final : public ProcessRunner {
  public:
    Result<RunOutput, AiError> run(const RunSpec& spec, std::stop_token cancel) const override;
};

std::shared_ptr<ProcessRunner> system_process_runner();

}  // namespace vorlaquin::ai
