#include "vorlaquin/ai/opencode.hpp"

#include <nlohmann/json.hpp>

#include "vorlaquin/ai/run_dir.hpp"
#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::ai {

namespace {

constexpr std::string_view kOpenCodeSignInHint =
    "Run `opencode auth login` to connect a model provider.";

bool opencode_has(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

template <class F>
void each_line(std::string_view text, F&& f) {
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        f(text.substr(start, end - start));
        start = end + 1;
    }
}

std::optional<std::string> opencode_text(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return std::nullopt;
    return json_string(object, key);
}

std::string opencode_failure_text(const nlohmann::json& event) {
    if (auto error = event.find("error"); error != event.end()) {
        if (error->is_object()) {
            if (auto data = error->find("data"); data != error->end()) {
                if (auto text = opencode_text(*data, "message")) return *text;
            }
            if (auto text = opencode_text(*error, "message")) return *text;
        } else if (error->is_string()) {
            return error->get<std::string>();
        }
    }
    return json_string(event, "message").value_or("unknown error");
}

}  // namespace

CliAccountStatus read_opencode_credentials(std::string_view text) {
    std::size_t count = 0;
    each_line(text, [&](std::string_view line) {
        line = trim_unicode(line);
        if (line.empty()) return;
        const std::string lower = unicode_lower(line);
        if (opencode_has(lower, "stored") || opencode_has(lower, "oauth") ||
            opencode_has(lower, "api key") || opencode_has(lower, "env")) {
            ++count;
        }
    });
    CliAccountStatus status;
    if (count == 0) {
        status.detail = std::string(kOpenCodeSignInHint);
        return status;
    }
    status.signed_in = true;
    status.label = std::to_string(count) + " connected provider(s)";
    return status;
}

OpenCodeEvents read_opencode_events(std::string_view stdout_text) {
    OpenCodeEvents out;
    bool read_any = false;
    bool stopped = false;
    each_line(stdout_text, [&](std::string_view line) {
        if (stopped) return;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = trim_unicode(line);
        if (line.empty()) return;
        const auto event = nlohmann::json::parse(line.begin(), line.end(), nullptr, false);
        if (event.is_discarded()) return;
        read_any = true;
        if (!event.is_object()) return;
        const auto type = json_string(event, "type");
        const auto error = event.find("error");
        if (type == "error" || (error != event.end() && !error->is_null())) {
            out.failure = opencode_failure_text(event);
            stopped = true;
            return;
        }
        std::optional<std::string> text;
        const auto part = event.find("part");
        const bool has_part = part != event.end() && part->is_object();
        if (has_part) text = json_string(*part, "text");
        if (!text && (type == "message" || type == "text")) text = json_string(event, "text");
        if (!text) return;
        if (has_part && part->contains("type") && (*part)["type"].is_string() &&
            (*part)["type"].get<std::string>() != "text") {
            return;
        }
        out.answer += *text;
    });
    if (!read_any) out.answer = std::string(stdout_text);
    return out;
}

std::optional<std::string> opencode_model_argument(const std::optional<std::string>& model,
                                                   const std::optional<std::string>& effort) {
    if (!model || model->empty()) return std::nullopt;
    if (effort && !effort->empty() && model->find('#') == std::string::npos) {
        return *model + "#" + *effort;
    }
    return model;
}

OpenCodeProvider::OpenCodeProvider(std::unique_ptr<CliProviderCore> core,
                                   std::optional<std::filesystem::path> run_root)
    : core_(std::move(core)), run_root_(std::move(run_root)) {}

std::vector<AiInstallation> OpenCodeProvider::find_installation() const {
    return list_cli_installations(*core_);
}

Result<CliAccountStatus, AiError> OpenCodeProvider::read_account(std::stop_token cancel) const {
    const RunOutput output = VQ_TRY(probe_cli(*core_, {"auth", "list"}, std::move(cancel)));
    return read_opencode_credentials(output.stdout_text + "\n" + output.stderr_text);
}

Result<CliAccountStatus, AiError> OpenCodeProvider::account_status(std::stop_token cancel) const {
    forget_account_status(*core_);
    return cached_account_status(*core_, [&] { return read_account(cancel); });
}

Result<std::vector<ModelEntry>, AiError> OpenCodeProvider::list_models(
    std::stop_token cancel) const {
    const RunOutput output = VQ_TRY(probe_cli(*core_, {"models"}, std::move(cancel)));
    if (output.exit_code != 0) {
        return unexpected(classify_cli_failure(AiProviderId::opencode, output.exit_code,
                                               output.stdout_text, output.stderr_text));
    }
    std::vector<ModelEntry> out;
    each_line(output.stdout_text, [&](std::string_view line) {
        line = trim_unicode(line);
        if (opencode_has(line, "/") && !opencode_has(line, " ")) {
            out.push_back(ModelEntry{std::string(line), std::string(line), {}});
        }
    });
    return out;
}

std::vector<std::string> OpenCodeProvider::efforts(const std::optional<std::string>&) const {
    return {};
}

Result<AiAnswer, AiError> OpenCodeProvider::run(const AiRequest& request,
                                                std::stop_token cancel) const {
    const CliAccountStatus account =
        VQ_TRY(cached_account_status(*core_, [&] { return read_account(cancel); }));
    if (auto refused = check_sign_in(*core_, account)) return unexpected(std::move(*refused));
    const std::string help = probe_cli_cached(*core_, {"run", "--help"});
    const auto& settings = core_->settings();
    CliRun run;
    run.args = {"run", "--format", "json"};
    if (opencode_has(help, "--standalone")) run.args.push_back("--standalone");
    if (auto model = opencode_model_argument(request.model ? request.model : settings.model,
                                             request.effort ? request.effort : settings.effort)) {
        run.args.insert(run.args.end(), {"--model", *model});
    }
    const RunDir dir = VQ_TRY(make_run_dir(AiProviderId::opencode, run_root_));
    run.stdin_bytes = combined_prompt(request.system, request.prompt);
    run.cwd = dir.path().native();
    run.time_limit = request.timeout;
    run.extra_env = {{"OPENCODE_CONFIG_CONTENT", std::string(kOpenCodeConfig)},
                     {"OPENCODE_DISABLE_AUTOUPDATE", "1"}};
    const RunOutput output = VQ_TRY(run_cli_program(*core_, run, cancel));
    if (output.exit_code != 0) {
        forget_account_status(*core_);
        return unexpected(classify_cli_failure(AiProviderId::opencode, output.exit_code,
                                               output.stdout_text, output.stderr_text));
    }
    OpenCodeEvents events = read_opencode_events(output.stdout_text);
    if (events.failure) {
        return unexpected(
            classify_cli_failure(AiProviderId::opencode, 0, *events.failure, output.stderr_text));
    }
    AiAnswer answer;
    answer.text = std::move(events.answer);
    return answer;
}

}  // namespace vorlaquin::ai
