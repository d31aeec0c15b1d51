#include "vorlaquin/ai/gemini.hpp"

#include <fstream>
#include <system_error>

#include "vorlaquin/ai/agent_account.hpp"
#include "vorlaquin/ai/redact.hpp"
#include "vorlaquin/ai/run_dir.hpp"

namespace vorlaquin::ai {

namespace {

constexpr AgentSignIn kGeminiSignIn{"oauth_creds.json", "Google account", "GEMINI_API_KEY",
                                    "Run `gemini` once in Terminal and sign in with Google."};

AiError gemini_lockdown_error(std::string_view what) {
    return AiError{redact("lockdown config: " + std::string(what), kDetailChars), false,
                   AiErrorKind::provider_error, AiProviderId::gemini};
}

Result<void, AiError> write_gemini_lockdown(const RunDir& dir) {
    const std::filesystem::path folder = dir.path() / ".gemini";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return unexpected(gemini_lockdown_error(ec.message()));
    std::ofstream out(folder / "settings.json", std::ios::binary | std::ios::trunc);
    out << kGeminiLockdown;
    out.close();
    if (!out) return unexpected(gemini_lockdown_error("could not write settings.json"));
    return {};
}

}  // namespace

GeminiProvider::GeminiProvider(std::unique_ptr<CliProviderCore> core,
                               std::optional<std::filesystem::path> config_dir,
                               std::optional<std::filesystem::path> run_root)
    : core_(std::move(core)), config_dir_(std::move(config_dir)), run_root_(std::move(run_root)) {}

std::vector<AiInstallation> GeminiProvider::find_installation() const {
    return list_cli_installations(*core_);
}

Result<CliAccountStatus, AiError> GeminiProvider::account_status(std::stop_token) const {
    return read_agent_sign_in(kGeminiSignIn, config_dir_, core_->snapshot());
}

Result<std::vector<ModelEntry>, AiError> GeminiProvider::list_models(std::stop_token) const {
    return std::vector<ModelEntry>{{"gemini-2.5-pro", "gemini-2.5-pro", {}},
                                   {"gemini-2.5-flash", "gemini-2.5-flash", {}}};
}

std::vector<std::string> GeminiProvider::efforts(const std::optional<std::string>&) const {
    return {};
}

Result<AiAnswer, AiError> GeminiProvider::run(const AiRequest& request,
                                              std::stop_token cancel) const {
    const CliAccountStatus account =
        read_agent_sign_in(kGeminiSignIn, config_dir_, core_->snapshot());
    if (auto refused = check_sign_in(*core_, account)) return unexpected(std::move(*refused));
    CliRun run;
    const std::optional<std::string>& named = request.model ? request.model : core_->settings().model;
    if (named && !named->empty()) run.args = {"-m", *named};
    const RunDir dir = VQ_TRY(make_run_dir(AiProviderId::gemini, run_root_));
    VQ_TRY(write_gemini_lockdown(dir));
    run.stdin_bytes = combined_prompt(request.system, request.prompt);
    run.cwd = dir.path().native();
    run.time_limit = request.timeout;
    run.extra_env = agent_key_env(kGeminiSignIn, account, core_->snapshot());
    const RunOutput output = VQ_TRY(run_cli_program(*core_, run, cancel));
    if (output.exit_code != 0) {
        return unexpected(classify_cli_failure(AiProviderId::gemini, output.exit_code,
                                               output.stdout_text, output.stderr_text));
    }
    AiAnswer answer;
    answer.text = output.stdout_text;
    return answer;
}

}  // namespace vorlaquin::ai
