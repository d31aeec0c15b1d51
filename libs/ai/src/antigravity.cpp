#include "vorlaquin/ai/antigravity.hpp"

#include <system_error>

#include <nlohmann/json.hpp>

#include "vorlaquin/ai/cli_args.hpp"
#include "vorlaquin/ai/redact.hpp"
#include "vorlaquin/ai/run_dir.hpp"
#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::ai {

namespace {

AiError antigravity_refusal(const AntigravityHelp& help) {
    const std::string_view detail =
        help.help_present
            ? "this Antigravity CLI lists no private way to take a prompt (stream-json input, "
              "stdin or a prompt file), so it is not used: the prompt would be visible to other "
              "programs on the command line; update Antigravity or choose another provider"
            : "could not read `agy --help`, so Antigravity is not used (it would have to put the "
              "prompt on the command line); check the installation or choose another provider";
    return AiError{redact(detail, kDetailChars), false, AiErrorKind::provider_error,
                   AiProviderId::antigravity};
}

// Whether a program can be found at all, checked before the help probe: a missing `agy` is
// "not installed" (a chain goes on to its next provider), not a refusal that would end it.
Result<void, AiError> require_antigravity_program(const CliProviderCore& core) {
    std::error_code ec;
    if (const auto& path = core.settings().program_path;
        path && std::filesystem::is_regular_file(*path, ec)) {
        return {};
    }
    if (core.cached_installation()) return {};
    if (!find_installations(AiProviderId::antigravity, core.context()).empty()) return {};
    return unexpected(AiError{"no installation found", false, AiErrorKind::not_installed,
                              AiProviderId::antigravity});
}

}  // namespace

Result<std::string, std::string> read_antigravity_output(std::string_view stdout_text) {
    std::size_t start = 0;
    while (start <= stdout_text.size()) {
        std::size_t end = stdout_text.find('\n', start);
        if (end == std::string_view::npos) end = stdout_text.size();
        std::string_view line = stdout_text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = trim_unicode(line);
        const auto value = nlohmann::json::parse(line.begin(), line.end(), nullptr, false);
        if (value.is_object() && json_string(value, "event") == "result") {
            const auto result = value.find("result");
            return read_antigravity_answer(result == value.end() ? nlohmann::json() : *result);
        }
        start = end + 1;
    }
    const std::string_view trimmed = trim_unicode(stdout_text);
    const auto whole = nlohmann::json::parse(trimmed.begin(), trimmed.end(), nullptr, false);
    if (whole.is_discarded()) return std::string(stdout_text);
    return read_antigravity_answer(whole);
}

AntigravityProvider::AntigravityProvider(std::unique_ptr<CliProviderCore> core,
                                         std::optional<std::filesystem::path> run_root)
    : core_(std::move(core)), run_root_(std::move(run_root)) {}

std::vector<AiInstallation> AntigravityProvider::find_installation() const {
    return list_cli_installations(*core_);
}

Result<CliAccountStatus, AiError> AntigravityProvider::account_status(std::stop_token) const {
    VQ_TRY(require_antigravity_program(*core_));
    const AntigravityHelp help = read_antigravity_help(probe_cli_cached(*core_, {"--help"}));
    if (!help.prompt_channel) return unexpected(antigravity_refusal(help));
    CliAccountStatus status;
    status.signed_in = true;
    status.detail = "Sign in once by running `agy` in Terminal.";
    return status;
}

Result<std::vector<ModelEntry>, AiError> AntigravityProvider::list_models(std::stop_token) const {
    return std::vector<ModelEntry>{{"gemini-3-pro", "gemini-3-pro", {}},
                                   {"gemini-3-flash", "gemini-3-flash", {}}};
}

std::vector<std::string> AntigravityProvider::efforts(const std::optional<std::string>&) const {
    return {};
}

Result<AiAnswer, AiError> AntigravityProvider::run(const AiRequest& request,
                                                   std::stop_token cancel) const {
    VQ_TRY(require_antigravity_program(*core_));
    const AntigravityHelp help = read_antigravity_help(probe_cli_cached(*core_, {"--help"}));
    if (!help.prompt_channel) return unexpected(antigravity_refusal(help));
    const PromptChannel channel = *help.prompt_channel;
    const std::string prompt = combined_prompt(request.system, request.prompt);
    const RunDir dir = VQ_TRY(make_run_dir(AiProviderId::antigravity, run_root_));
    std::optional<std::filesystem::path> prompt_file;
    if (channel == PromptChannel::prompt_file) {
        prompt_file = VQ_TRY(write_prompt_file(AiProviderId::antigravity, dir, "prompt.md", prompt));
    }
    const std::optional<std::string>& named = request.model ? request.model : core_->settings().model;
    CliRun run;
    if (channel == PromptChannel::stream_json_stdin) {
        run.args = {"--input-format", "stream-json", "--output-format", "stream-json"};
    } else {
        run.args = {"--output-format", "json"};
    }
    run.args.insert(run.args.end(), {"--sandbox", "--disable-slash-commands"});
    if (help.print_timeout) {
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(request.timeout).count() + 30;
        run.args.insert(run.args.end(), {"--print-timeout", std::to_string(seconds) + "s"});
    }
    if (named && !named->empty()) run.args.insert(run.args.end(), {"--model", *named});
    if (prompt_file) run.args.insert(run.args.end(), {"--prompt-file", prompt_file->string()});
    if (channel == PromptChannel::stream_json_stdin) {
        run.stdin_bytes =
            nlohmann::ordered_json{{"event", "user"}, {"message", {{"content", prompt}}}}.dump() +
            "\n";
    } else if (channel == PromptChannel::stdin_text) {
        run.stdin_bytes = prompt;
    }
    run.cwd = dir.path().native();
    run.time_limit = request.timeout;
    const RunOutput output = VQ_TRY(run_cli_program(*core_, run, cancel));
    if (output.exit_code != 0) {
        return unexpected(classify_cli_failure(AiProviderId::antigravity, output.exit_code,
                                               output.stdout_text, output.stderr_text));
    }
    auto text = read_antigravity_output(output.stdout_text);
    if (!text) {
        return unexpected(
            classify_cli_failure(AiProviderId::antigravity, 1, text.error(), output.stderr_text));
    }
    AiAnswer answer;
    answer.text = std::move(*text);
    return answer;
}

}  // namespace vorlaquin::ai
