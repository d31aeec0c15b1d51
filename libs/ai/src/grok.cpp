#include "vorlaquin/ai/grok.hpp"

#include <nlohmann/json.hpp>

#include "vorlaquin/ai/agent_account.hpp"
#include "vorlaquin/ai/cli_args.hpp"
#include "vorlaquin/ai/run_dir.hpp"
#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::ai {

namespace {

constexpr AgentSignIn kGrokSignIn{"auth.json", "xAI account", "XAI_API_KEY",
                                  "Run `grok login` once in Terminal."};

}  // namespace

GrokProvider::GrokProvider(std::unique_ptr<CliProviderCore> core,
                           std::optional<std::filesystem::path> config_dir,
                           std::optional<std::filesystem::path> run_root)
    : core_(std::move(core)), config_dir_(std::move(config_dir)), run_root_(std::move(run_root)) {}

std::vector<AiInstallation> GrokProvider::find_installation() const {
    return list_cli_installations(*core_);
}

CliAccountStatus GrokProvider::read_account() const {
    return read_agent_sign_in(kGrokSignIn, config_dir_, core_->snapshot());
}

Result<CliAccountStatus, AiError> GrokProvider::account_status(std::stop_token) const {
    return read_account();
}

Result<std::vector<ModelEntry>, AiError> GrokProvider::list_models(std::stop_token) const {
    return std::vector<ModelEntry>{{"grok-4.6", "grok-4.6", {}},
                                   {"grok-build-0.1", "grok-build-0.1", {}}};
}

std::vector<std::string> GrokProvider::efforts(const std::optional<std::string>&) const {
    return {};
}

Result<AiAnswer, AiError> GrokProvider::run(const AiRequest& request,
                                            std::stop_token cancel) const {
    const CliAccountStatus account = read_account();
    if (auto refused = check_sign_in(*core_, account)) return unexpected(std::move(*refused));
    const RunDir dir = VQ_TRY(make_run_dir(AiProviderId::grok, run_root_));
    const auto prompt = VQ_TRY(write_prompt_file(AiProviderId::grok, dir, "prompt.md",
                                                 combined_prompt(request.system, request.prompt)));
    const std::optional<std::string>& named = request.model ? request.model : core_->settings().model;
    CliRun run;
    run.args = grok_answer_only_args(named && !named->empty() ? named : std::nullopt, dir.path(),
                                     prompt);
    run.cwd = dir.path().native();
    run.time_limit = request.timeout;
    // The pay-per-use key reaches the program only when it is what the sign-in rests on.
    run.extra_env = agent_key_env(kGrokSignIn, account, core_->snapshot());
    const RunOutput output = VQ_TRY(run_cli_program(*core_, run, cancel));
    if (output.exit_code != 0) {
        return unexpected(classify_cli_failure(AiProviderId::grok, output.exit_code,
                                               output.stdout_text, output.stderr_text));
    }
    AiAnswer answer;
    const std::string_view trimmed = trim_unicode(output.stdout_text);
    const auto value = nlohmann::json::parse(trimmed.begin(), trimmed.end(), nullptr, false);
    if (value.is_object() && value.contains("text") && value["text"].is_string()) {
        answer.text = value["text"].get<std::string>();
    } else {
        answer.text = output.stdout_text;
    }
    return answer;
}

}  // namespace vorlaquin::ai
