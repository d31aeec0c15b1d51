#include "vorlaquin/ai/claude_code.hpp"

#include <limits>

#include <nlohmann/json.hpp>

#include "vorlaquin/ai/redact.hpp"
#include "vorlaquin/ai/run_dir.hpp"
#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::ai {

namespace {

constexpr std::string_view kClaudeTarget = "ai::providers::claude_code";
constexpr std::string_view kSystemPromptFile = "system-prompt.md";
constexpr std::string_view kSignInHint = "Run `claude auth login` to sign in.";
constexpr std::uint64_t kSystemPromptFileMajor = 2;

const std::vector<std::string> kClaudeEfforts{"low", "medium", "high", "xhigh", "max"};

AiError refusal(std::string_view detail) {
    return AiError{redact(detail, kDetailChars), false, AiErrorKind::provider_error,
                   AiProviderId::claude_code};
}

// The major number of a version: the part before the first ".", after an optional "+".
std::optional<std::uint64_t> major_version(std::string_view version) {
    std::string_view part = version.substr(0, version.find('.'));
    if (!part.empty() && part.front() == '+') part.remove_prefix(1);
    if (part.empty()) return std::nullopt;
    std::uint64_t n = 0;
    for (const char c : part) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (n > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
        n = n * 10 + digit;
    }
    return n;
}

std::optional<std::string> chosen(const std::optional<std::string>& asked,
                                  const std::optional<std::string>& configured) {
    const std::optional<std::string>& pick = asked ? asked : configured;
    if (!pick || pick->empty()) return std::nullopt;
    return pick;
}

bool exited_cleanly(const RunOutput& output) {
    return output.exit_code == 0;
}

// The result object's text: in stream output (several lines) the first line that is an object
// of "type" "result"; else the whole trimmed output.
std::string_view result_text(std::string_view trimmed) {
    if (trimmed.find('\n') == std::string_view::npos) return trimmed;
    std::size_t start = 0;
    while (start <= trimmed.size()) {
        std::size_t end = trimmed.find('\n', start);
        if (end == std::string_view::npos) end = trimmed.size();
        std::string_view line = trimmed.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = trim_unicode(line);
        const auto value = nlohmann::json::parse(line.begin(), line.end(), nullptr, false);
        if (value.is_object() && json_string(value, "type") == "result") return line;
        start = end + 1;
    }
    return trimmed;
}

std::optional<std::uint64_t> unsigned_member(const nlohmann::json& object, const char* name) {
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find(name);
    if (it == object.end() || !it->is_number_unsigned()) return std::nullopt;
    return it->get<std::uint64_t>();
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b
               ? std::numeric_limits<std::uint64_t>::max()
               : a + b;
}

}  // namespace

CliAccountStatus read_claude_auth_status(std::string_view stdout_text) {
    const std::string_view text = trim_unicode(stdout_text);
    CliAccountStatus status;
    if (text.empty() || text.front() != '{') {
        status.signed_in = true;
        status.detail = "this Claude Code version cannot report sign-in status";
        return status;
    }
    const auto value = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded()) {
        status.detail = "could not read `claude auth status` output";
        return status;
    }
    status.signed_in = json_bool(value, "loggedIn").value_or(false);
    const std::string method = ascii_lower(json_string(value, "authMethod").value_or(""));
    const std::optional<std::string> api_provider = json_string(value, "apiProvider");
    if (api_provider && *api_provider != "firstParty") {
        status.api_billing = status.signed_in;
    } else if (status.signed_in) {
        // A subscription sign-in is the Claude web account, OAuth or a subscription; "api" first.
        status.api_billing = method.find("api") != std::string::npos;
    }
    const std::optional<std::string> email = json_string(value, "email");
    if (const auto subscription = json_string(value, "subscriptionType")) {
        if (email) status.label = *email + " (" + *subscription + ")";
    } else {
        status.label = email;
    }
    if (!status.signed_in) status.detail = std::string(kSignInHint);
    return status;
}

bool claude_uses_system_prompt_file(const ClaudeCodeCaps& caps, std::string_view version_text) {
    if (caps.system_prompt_file) return true;
    const auto version = version_in_text(version_text);
    if (!version) return false;
    const auto major = major_version(*version);
    return major && *major >= kSystemPromptFileMajor;
}

Result<AiAnswer, AiError> read_claude_result(const RunOutput& output) {
    const bool clean = exited_cleanly(output);
    const std::string_view text = result_text(trim_unicode(output.stdout_text));
    const auto value = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded()) {
        if (clean) {
            AiAnswer reply;
            reply.text = output.stdout_text;
            return reply;
        }
        return unexpected(classify_cli_failure(AiProviderId::claude_code, output.exit_code,
                                               output.stdout_text, output.stderr_text));
    }
    const std::string answer = json_string(value, "result").value_or("");
    bool success = clean;
    if (json_bool(value, "is_error") == true) {
        success = false;
    } else if (const auto subtype = json_string(value, "subtype")) {
        success = *subtype == "success" && clean;
    }
    if (!success) {
        AiError error = classify_cli_failure(AiProviderId::claude_code, output.exit_code, answer,
                                             output.stderr_text);
        if (answer.empty() && error.kind == AiErrorKind::provider_error) {
            error = classify_cli_failure(AiProviderId::claude_code, output.exit_code,
                                         output.stdout_text, output.stderr_text);
        }
        return unexpected(std::move(error));
    }
    AiAnswer reply;
    reply.text = answer;
    if (value.is_object()) {
        if (const auto it = value.find("structured_output"); it != value.end() && it->is_object()) {
            reply.json = std::make_shared<const nlohmann::json>(*it);
        }
        if (const auto usage = value.find("usage"); usage != value.end()) {
            std::optional<std::uint64_t> input;
            for (const char* name :
                 {"input_tokens", "cache_creation_input_tokens", "cache_read_input_tokens"}) {
                if (const auto n = unsigned_member(*usage, name)) {
                    input = saturating_add(input.value_or(0), *n);
                }
            }
            reply.input_tokens = input;
            reply.output_tokens = unsigned_member(*usage, "output_tokens");
        }
        // Member names are kept sorted byte by byte: the first is the smallest.
        if (const auto models = value.find("modelUsage");
            models != value.end() && models->is_object() && !models->empty()) {
            reply.model = models->begin().key();
        }
    }
    return reply;
}

ClaudeCodeProvider::ClaudeCodeProvider(std::unique_ptr<CliProviderCore> core,
                                       std::optional<std::filesystem::path> run_root)
    : core_(std::move(core)), run_root_(std::move(run_root)) {}

std::vector<AiInstallation> ClaudeCodeProvider::find_installation() const {
    return list_cli_installations(*core_);
}

Result<CliAccountStatus, AiError> ClaudeCodeProvider::read_account(std::stop_token cancel) const {
    const RunOutput output = VQ_TRY(probe_cli(*core_, {"auth", "status", "--json"}, cancel));
    return read_claude_auth_status(output.stdout_text);
}

Result<CliAccountStatus, AiError> ClaudeCodeProvider::account_status(std::stop_token cancel) const {
    forget_account_status(*core_);
    return cached_account_status(*core_, [&] { return read_account(cancel); });
}

Result<std::vector<ModelEntry>, AiError> ClaudeCodeProvider::list_models(std::stop_token) const {
    return std::vector<ModelEntry>{{"sonnet", "Sonnet (latest)", kClaudeEfforts},
                                   {"opus", "Opus (latest)", kClaudeEfforts},
                                   {"haiku", "Haiku (latest)", kClaudeEfforts},
                                   {"fable", "Fable (latest)", kClaudeEfforts}};
}

std::vector<std::string> ClaudeCodeProvider::efforts(const std::optional<std::string>&) const {
    return kClaudeEfforts;
}

Result<AiAnswer, AiError> ClaudeCodeProvider::run(const AiRequest& request,
                                                  std::stop_token cancel) const {
    const CliAccountStatus account =
        VQ_TRY(cached_account_status(*core_, [&] { return read_account(cancel); }));
    if (auto refused = check_sign_in(*core_, account)) return unexpected(std::move(*refused));

    const std::string help = probe_cli_cached(*core_, {"--help"});
    const std::string version = probe_cli_cached(*core_, {"--version"});
    const ClaudeCodeCaps caps = probe_claude_code_caps(help);
    const bool prompt_file = claude_uses_system_prompt_file(caps, version);
    if (!caps.print) {
        return unexpected(refusal(
            "could not verify the Claude Code CLI's capabilities (the `--help` probe failed or "
            "returned unexpected output), so it will not be run without tools; update Claude Code "
            "or choose another provider"));
    }
    if (!caps.tools && !caps.disallowed_tools) {
        return unexpected(
            refusal("this Claude Code version cannot be run without tools (no `--tools` or "
                    "`--disallowedTools`); update Claude Code or choose another provider"));
    }
    if (!request.images.empty() && !caps.input_format) {
        return unexpected(refusal("this Claude Code version cannot take images; update it"));
    }

    const RunDir dir = VQ_TRY(make_run_dir(AiProviderId::claude_code, run_root_));
    if (prompt_file) {
        VQ_TRY(
            write_prompt_file(AiProviderId::claude_code, dir, kSystemPromptFile, request.system));
    } else {
        log_event(LogLevel::warn, kClaudeTarget,
                  "Claude Code shows no --system-prompt-file support; sending the system prompt "
                  "on stdin, before the task");
    }
    const auto& settings = core_->settings();
    CliRun run;
    run.args = claude_code_args(caps, prompt_file, request, dir.path(),
                                chosen(request.model, settings.model),
                                chosen(request.effort, settings.effort));
    run.stdin_bytes = claude_code_stdin(prompt_file, caps.input_format, request);
    run.extra_env = {{"DISABLE_AUTOUPDATER", "1"},
                     {"CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC", "1"}};
    run.cwd = dir.path().native();
    run.time_limit = request.timeout;
    const RunOutput output = VQ_TRY(run_cli_program(*core_, run, cancel));
    if (!exited_cleanly(output)) forget_account_status(*core_);
    return read_claude_result(output);
}

}  // namespace vorlaquin::ai
