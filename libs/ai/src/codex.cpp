#include "vorlaquin/ai/codex.hpp"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "vorlaquin/ai/agent_account.hpp"
#include "vorlaquin/ai/redact.hpp"
#include "vorlaquin/ai/run_dir.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::ai {

namespace {

constexpr std::string_view kCodexSignInHint = "Run `codex login` to sign in.";

bool codex_has(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

AiError codex_error(std::string_view detail) {
    return AiError{redact(detail, kDetailChars), false, AiErrorKind::provider_error,
                   AiProviderId::codex};
}

std::optional<std::string> codex_read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string codex_path_text(const std::filesystem::path& path) {
    return path.string();
}

std::optional<std::string> codex_pick(const std::optional<std::string>& asked,
                                      const std::optional<std::string>& configured) {
    const std::optional<std::string>& pick = asked ? asked : configured;
    if (!pick || pick->empty()) return std::nullopt;
    return pick;
}

}  // namespace

CliAccountStatus read_codex_login_status(std::string_view raw, bool clean_exit) {
    const std::string text = unicode_lower(raw);
    CliAccountStatus status;
    if (codex_has(text, "not logged in")) {
        status.detail = std::string(kCodexSignInHint);
        return status;
    }
    if (clean_exit || codex_has(text, "logged in")) {
        status.signed_in = codex_has(text, "logged in");
        status.api_billing = status.signed_in && codex_has(text, "api key");
        return status;
    }
    status.detail = std::string(kCodexSignInHint);
    return status;
}

CodexProvider::CodexProvider(std::unique_ptr<CliProviderCore> core,
                             std::optional<std::filesystem::path> run_root)
    : core_(std::move(core)), run_root_(std::move(run_root)) {}

std::vector<AiInstallation> CodexProvider::find_installation() const {
    return list_cli_installations(*core_);
}

Result<CliAccountStatus, AiError> CodexProvider::read_account(std::stop_token cancel) const {
    const RunOutput output = VQ_TRY(probe_cli(*core_, {"login", "status"}, std::move(cancel)));
    return read_codex_login_status(output.stdout_text + "\n" + output.stderr_text,
                                   output.exit_code == 0);
}

Result<CliAccountStatus, AiError> CodexProvider::account_status(std::stop_token cancel) const {
    forget_account_status(*core_);
    return cached_account_status(*core_, [&] { return read_account(cancel); });
}

Result<std::vector<ModelEntry>, AiError> CodexProvider::list_models(std::stop_token cancel) const {
    const RunOutput output = VQ_TRY(probe_cli(*core_, {"debug", "models"}, std::move(cancel)));
    std::vector<ModelEntry> models;
    if (output.exit_code == 0) {
        if (auto listed = read_codex_model_cache(output.stdout_text)) models = std::move(*listed);
    }
    if (models.empty()) {
        std::optional<std::filesystem::path> folder;
        if (auto home = snapshot_value(core_->snapshot(), "CODEX_HOME")) {
            folder = std::filesystem::path(*home);
        } else if (core_->context().home) {
            folder = std::filesystem::path(*core_->context().home) / ".codex";
        }
        if (folder) {
            if (auto text = codex_read_file(*folder / "models_cache.json")) {
                if (auto cached = read_codex_model_cache(*text)) models = std::move(*cached);
            }
        }
    }
    std::lock_guard lock(models_mutex_);
    models_ = models;
    return models;
}

std::vector<std::string> CodexProvider::efforts(const std::optional<std::string>& model) const {
    const std::vector<std::string> defaults{"minimal", "low", "medium", "high"};
    const std::optional<std::string>& name = model ? model : core_->settings().model;
    std::lock_guard lock(models_mutex_);
    if (models_.empty()) return defaults;
    const ModelEntry* found = &models_.front();
    if (name) {
        for (const auto& entry : models_) {
            if (entry.id == *name) {
                found = &entry;
                break;
            }
        }
    }
    return found->efforts.empty() ? defaults : found->efforts;
}

Result<AiAnswer, AiError> CodexProvider::run(const AiRequest& request,
                                             std::stop_token cancel) const {
    const CliAccountStatus account =
        VQ_TRY(cached_account_status(*core_, [&] { return read_account(cancel); }));
    if (auto refused = check_sign_in(*core_, account)) return unexpected(std::move(*refused));
    const std::string help = probe_cli_cached(*core_, {"exec", "--help"});
    const bool schema_file = codex_has(help, "--output-schema");
    const bool last_message = codex_has(help, "--output-last-message");
    const bool takes_images = codex_has(help, "--image");

    const RunDir dir = VQ_TRY(make_run_dir(AiProviderId::codex, run_root_));
    const std::filesystem::path schema_path = dir.path() / "output-schema.json";
    const std::filesystem::path message_path = dir.path() / "last-message.txt";
    if (schema_file) {
        std::ofstream out(schema_path, std::ios::binary | std::ios::trunc);
        out << request.schema->dump();
        out.close();
        if (!out) return unexpected(codex_error("schema file: could not write output-schema.json"));
    }
    const auto model = codex_pick(request.model, core_->settings().model);
    const auto effort = codex_pick(request.effort, core_->settings().effort);

    CliRun run;
    run.args = {"exec", "--sandbox", "read-only"};
    if (codex_has(help, "--skip-git-repo-check")) run.args.push_back("--skip-git-repo-check");
    if (codex_has(help, "--ephemeral")) run.args.push_back("--ephemeral");
    if (codex_has(help, "--color")) run.args.insert(run.args.end(), {"--color", "never"});
    run.args.insert(run.args.end(), {"-C", codex_path_text(dir.path())});
    if (model) run.args.insert(run.args.end(), {"-m", *model});
    if (effort) run.args.insert(run.args.end(), {"-c", "model_reasoning_effort=\"" + *effort + "\""});
    if (schema_file) run.args.insert(run.args.end(), {"--output-schema", codex_path_text(schema_path)});
    if (last_message) run.args.insert(run.args.end(), {"-o", codex_path_text(message_path)});
    if (!request.images.empty()) {
        if (!takes_images) {
            return unexpected(codex_error("this Codex version cannot take images; update it"));
        }
        const auto paths = image_file_names(dir.path(), request.images);
        for (std::size_t i = 0; i < paths.size(); ++i) {
            std::ofstream out(paths[i], std::ios::binary | std::ios::trunc);
            out << request.images[i].data;
            out.close();
            if (!out) return unexpected(codex_error("image file: could not write " + paths[i].filename().string()));
            run.args.insert(run.args.end(), {"--image", codex_path_text(paths[i])});
        }
    }
    run.args.push_back("-");
    run.stdin_bytes = combined_prompt(request.system, request.prompt);
    run.cwd = dir.path().native();
    run.time_limit = request.timeout;
    const RunOutput output = VQ_TRY(run_cli_program(*core_, run, cancel));
    if (output.exit_code != 0) {
        forget_account_status(*core_);
        AiError error = classify_cli_failure(AiProviderId::codex, output.exit_code,
                                             output.stdout_text, output.stderr_text);
        if (error.kind == AiErrorKind::model_unavailable && !model) error.default_model = true;
        return unexpected(std::move(error));
    }
    AiAnswer answer;
    if (auto message = codex_read_file(message_path);
        message && is_valid_utf8(*message) && !trim_unicode(*message).empty()) {
        answer.text = *message;
    } else {
        answer.text = output.stdout_text;
    }
    return answer;
}

}  // namespace vorlaquin::ai
