#include "vorlaquin/ai/cursor.hpp"

#include <nlohmann/json.hpp>

#include "vorlaquin/ai/run_dir.hpp"
#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::ai {

namespace {

constexpr std::string_view kCursorSignInHint = "Run `cursor-agent login` to sign in to Cursor.";

bool cursor_has(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

}  // namespace

CliAccountStatus read_cursor_status(std::string_view text) {
    const std::string lower = unicode_lower(text);
    CliAccountStatus status;
    const bool refused = cursor_has(lower, "not logged in") ||
                         cursor_has(lower, "not authenticated") || cursor_has(lower, "sign in");
    if (refused || !(cursor_has(lower, "logged in") || cursor_has(lower, "authenticated"))) {
        status.detail = std::string(kCursorSignInHint);
        return status;
    }
    status.signed_in = true;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        if (cursor_has(line, "@")) {
            status.label = std::string(trim_unicode(line));
            break;
        }
        start = end + 1;
    }
    return status;
}

CursorProvider::CursorProvider(std::unique_ptr<CliProviderCore> core,
                               std::optional<std::filesystem::path> run_root)
    : core_(std::move(core)), run_root_(std::move(run_root)) {}

std::vector<AiInstallation> CursorProvider::find_installation() const {
    return list_cli_installations(*core_);
}

Result<CliAccountStatus, AiError> CursorProvider::read_account(std::stop_token cancel) const {
    const RunOutput output = VQ_TRY(probe_cli(*core_, {"status"}, std::move(cancel)));
    return read_cursor_status(output.stdout_text + "\n" + output.stderr_text);
}

Result<CliAccountStatus, AiError> CursorProvider::account_status(std::stop_token cancel) const {
    forget_account_status(*core_);
    return cached_account_status(*core_, [&] { return read_account(cancel); });
}

Result<std::vector<ModelEntry>, AiError> CursorProvider::list_models(std::stop_token) const {
    std::vector<ModelEntry> out;
    for (const char* id : {"auto", "gpt-5", "sonnet-4", "sonnet-4-thinking"}) {
        out.push_back(ModelEntry{id, id, {}});
    }
    return out;
}

std::vector<std::string> CursorProvider::efforts(const std::optional<std::string>&) const {
    return {};
}

Result<AiAnswer, AiError> CursorProvider::run(const AiRequest& request,
                                              std::stop_token cancel) const {
    const CliAccountStatus account =
        VQ_TRY(cached_account_status(*core_, [&] { return read_account(cancel); }));
    if (auto refused = check_sign_in(*core_, account)) return unexpected(std::move(*refused));
    const std::optional<std::string>& named = request.model ? request.model : core_->settings().model;
    CliRun run;
    run.args = {"-p", "--output-format", "json"};
    if (named && !named->empty()) run.args.insert(run.args.end(), {"--model", *named});
    const RunDir dir = VQ_TRY(make_run_dir(AiProviderId::cursor, run_root_));
    VQ_TRY(write_cursor_lockdown(dir));
    run.stdin_bytes = combined_prompt(request.system, request.prompt);
    run.cwd = dir.path().native();
    run.time_limit = request.timeout;
    const RunOutput output = VQ_TRY(run_cli_program(*core_, run, cancel));
    if (output.exit_code != 0) {
        forget_account_status(*core_);
        return unexpected(classify_cli_failure(AiProviderId::cursor, output.exit_code,
                                               output.stdout_text, output.stderr_text));
    }
    AiAnswer answer;
    const std::string_view trimmed = trim_unicode(output.stdout_text);
    const auto value = nlohmann::json::parse(trimmed.begin(), trimmed.end(), nullptr, false);
    if (value.is_discarded() || !value.is_object()) {
        answer.text = output.stdout_text;
        return answer;
    }
    const bool failed = json_bool(value, "is_error") == true || json_string(value, "subtype") == "error";
    const auto result = json_string(value, "result");
    if (failed) {
        const std::string text = result ? *result : json_string(value, "error").value_or("unknown error");
        return unexpected(
            classify_cli_failure(AiProviderId::cursor, 0, text, output.stderr_text));
    }
    answer.text = result ? *result : output.stdout_text;
    return answer;
}

}  // namespace vorlaquin::ai
