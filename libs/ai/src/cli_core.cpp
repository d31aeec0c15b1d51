#include "vorlaquin/ai/cli_core.hpp"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>

#include "vorlaquin/ai/cli_args.hpp"
#include "vorlaquin/ai/redact.hpp"
#include "vorlaquin/base/text.hpp"

extern char** environ;

namespace vorlaquin::ai {

const std::vector<std::string_view> kChildEnvAllowlist{"HOME",
                                                       "USER",
                                                       "LOGNAME",
                                                       "SHELL",
                                                       "TMPDIR",
                                                       "TMP",
                                                       "TEMP",
                                                       "LANG",
                                                       "LC_ALL",
                                                       "LC_CTYPE",
                                                       "XDG_CONFIG_HOME",
                                                       "XDG_DATA_HOME",
                                                       "XDG_CACHE_HOME",
                                                       "XDG_STATE_HOME",
                                                       "XDG_RUNTIME_DIR",
                                                       "SYSTEMROOT",
                                                       "SystemRoot",
                                                       "WINDIR",
                                                       "COMSPEC",
                                                       "PATHEXT",
                                                       "APPDATA",
                                                       "LOCALAPPDATA",
                                                       "USERPROFILE",
                                                       "HOMEDRIVE",
                                                       "HOMEPATH",
                                                       "PROGRAMDATA",
                                                       "ProgramData",
                                                       "PROGRAMFILES",
                                                       "ProgramFiles",
                                                       "HTTPS_PROXY",
                                                       "HTTP_PROXY",
                                                       "NO_PROXY",
                                                       "https_proxy",
                                                       "http_proxy",
                                                       "no_proxy",
                                                       "SSL_CERT_FILE",
                                                       "SSL_CERT_DIR",
                                                       "NODE_EXTRA_CA_CERTS",
                                                       "CLAUDE_CONFIG_DIR",
                                                       "CODEX_HOME",
                                                       "OPENCODE_CONFIG_DIR",
                                                       "OLLAMA_HOST"};

const std::vector<std::string_view> kChildEnvCredentials{
    "ANTHROPIC_API_KEY",       "ANTHROPIC_AUTH_TOKEN",   "OPENAI_API_KEY",
    "CLAUDE_CODE_USE_BEDROCK", "CLAUDE_CODE_USE_VERTEX", "AWS_ACCESS_KEY_ID",
    "AWS_SECRET_ACCESS_KEY",   "AWS_SESSION_TOKEN",      "GOOGLE_APPLICATION_CREDENTIALS"};

namespace {

bool listed(const std::vector<std::string_view>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Paths compare component by component; a trailing separator adds an empty one, so it goes first.
std::filesystem::path without_trailing_separators(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return std::filesystem::path(path);
}

bool is_regular_file(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

std::string search_path_for(const CliProviderCore& core,
                            const std::optional<std::string>& program) {
    std::vector<std::string> pieces;
    auto take = [&](std::string piece) {
        if (piece.empty()) return;
        if (std::find(pieces.begin(), pieces.end(), piece) != pieces.end()) return;
        pieces.push_back(std::move(piece));
    };
    if (program) {
        const std::filesystem::path folder = std::filesystem::path(*program).parent_path();
        take(folder.native());
    }
    if (core.context().home) {
        take((std::filesystem::path(*core.context().home) / ".local/bin").native());
    }
    take("/opt/homebrew/bin");
    take("/usr/local/bin");
    for (const auto& [name, value] : core.snapshot()) {
        if (name != "PATH" && name != "Path") continue;
        std::size_t start = 0;
        while (start <= value.size()) {
            std::size_t end = value.find(':', start);
            if (end == std::string::npos) end = value.size();
            take(value.substr(start, end - start));
            start = end + 1;
        }
        break;
    }
    std::string joined;
    for (const std::string& piece : pieces) {
        if (!joined.empty()) joined += ':';
        joined += piece;
    }
    return joined;
}

// The phrase groups of a failed run, searched in this order.
struct PhraseGroup {
    AiErrorKind kind;
    std::vector<std::string_view> phrases;
};

const std::vector<PhraseGroup>& failure_phrases() {
    static const std::vector<PhraseGroup> groups{
        {AiErrorKind::not_installed,
         {"command not found", "no such file or directory", "is not recognized as"}},
        {AiErrorKind::out_of_usage,
         {"usage limit", "hit your limit", "limit reached", "rate limit", "rate_limit",
          "too many requests", "429", "quota", "credit balance is too low", "billing_error",
          "insufficient_quota", "out of credits", "exceeded your current"}},
        {AiErrorKind::cli_outdated,
         {"requires a newer version", "newer version of", "please update", "please upgrade",
          "update to the latest", "upgrade to the latest", "is not supported by this version",
          "update required", "unknown option", "unexpected argument"}},
        {AiErrorKind::model_unavailable,
         {"model not found", "model_not_found", "unknown model", "invalid model", "no such model",
          "model does not exist", "model is not available", "not available on your plan",
          "not included in your plan", "does not have access to model",
          "do not have access to model", "don't have access to model",
          "not supported when using codex with a chatgpt account"}},
        {AiErrorKind::not_signed_in,
         {"not logged in", "not signed in", "please run /login", "please log in", "please login",
          "run `codex login`", "codex login", "invalid api key", "invalid x-api-key",
          "authentication_error", "authentication failed", "unauthorized", "401",
          "oauth token has expired", "token expired", "no credentials", "missing api key",
          "authentication required", "grok login"}},
        {AiErrorKind::timeout, {"timed out", "timeout"}},
    };
    return groups;
}

}  // namespace

EnvList environment_snapshot() {
    EnvList out;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        const std::size_t eq = text.find('=');
        if (eq == std::string_view::npos || !is_valid_utf8(text)) continue;
        out.emplace_back(text.substr(0, eq), text.substr(eq + 1));
    }
    return out;
}

CliProviderCore::CliProviderCore(AiProviderId provider, CliProviderSettings settings)
    : CliProviderCore(provider, std::move(settings), read_discovery_context(),
                      environment_snapshot(), system_process_runner()) {}

CliProviderCore::CliProviderCore(AiProviderId provider, CliProviderSettings settings,
                                 DiscoveryContext context, EnvList snapshot,
                                 std::shared_ptr<ProcessRunner> runner)
    : context_(std::move(context)),
      snapshot_(std::move(snapshot)),
      settings_(std::move(settings)),
      runner_(std::move(runner)),
      provider_(provider) {}

std::optional<std::string> CliProviderCore::cached_installation() const {
    const std::lock_guard lock(cache_mutex_);
    return installation_;
}

void CliProviderCore::cache_installation(std::optional<std::string> path) {
    const std::lock_guard lock(cache_mutex_);
    installation_ = std::move(path);
}

EnvList child_environment(const CliProviderCore& core, const std::optional<std::string>& program,
                          const EnvList& extra) {
    EnvList candidates;
    for (const auto& pair : core.snapshot()) {
        if (listed(kChildEnvAllowlist, pair.first)) candidates.push_back(pair);
    }
    candidates.emplace_back("PATH", search_path_for(core, program));
    candidates.emplace_back("NO_COLOR", "1");
    candidates.emplace_back("TERM", "dumb");
    candidates.emplace_back("CI", "1");
    for (const auto& pair : extra) {
        if (!listed(kChildEnvCredentials, pair.first)) candidates.push_back(pair);
    }
    // Only the last occurrence of a name stays, at its own place.
    EnvList out;
    std::set<std::string_view> later;
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        if (later.insert(it->first).second) out.push_back(*it);
    }
    std::reverse(out.begin(), out.end());
    return out;
}

std::optional<std::string> CliProviderCore::cached_probe(const std::string& key) const {
    const std::lock_guard lock(cache_mutex_);
    const auto it = probes_.find(key);
    if (it == probes_.end()) return std::nullopt;
    return it->second;
}

void CliProviderCore::cache_probe(const std::string& key, std::string output) {
    const std::lock_guard lock(cache_mutex_);
    probes_.insert_or_assign(key, std::move(output));
}

std::optional<CliAccountStatus> CliProviderCore::cached_account() const {
    const std::lock_guard lock(cache_mutex_);
    return account_;
}

void CliProviderCore::cache_account(std::optional<CliAccountStatus> status) {
    const std::lock_guard lock(cache_mutex_);
    account_ = std::move(status);
}

Result<RunOutput, AiError> run_cli_program(const CliProviderCore& core, const CliRun& run,
                                           std::stop_token cancel) {
    std::optional<std::string> program;
    if (const auto& configured = core.settings().program_path;
        configured && is_regular_file(*configured)) {
        program = configured;
    } else if (auto cached = core.cached_installation(); cached && is_regular_file(*cached)) {
        program = std::move(cached);
    } else {
        auto found = find_installations(core.provider(), core.context());
        if (!found.empty()) program = std::move(found.front().path);
    }
    if (!program) {
        return unexpected(
            AiError{"no installation found", false, AiErrorKind::not_installed, core.provider()});
    }
    RunSpec spec;
    spec.program = *program;
    spec.args = run.args;
    spec.env = child_environment(core, program, run.extra_env);
    spec.cwd = run.cwd;
    spec.stdin_bytes = run.stdin_bytes;
    spec.time_limit = run.time_limit;
    auto output = core.runner().run(spec, std::move(cancel));
    if (!output) {
        AiError error = std::move(output).error();
        error.provider = core.provider();
        return unexpected(std::move(error));
    }
    return output;
}

Result<RunOutput, AiError> probe_cli(const CliProviderCore& core,
                                     const std::vector<std::string>& args, std::stop_token cancel) {
    CliRun run;
    run.args = args;
    run.time_limit = kProbeTimeLimit;
    return run_cli_program(core, run, std::move(cancel));
}

std::string probe_cli_cached(CliProviderCore& core, const std::vector<std::string>& args) {
    // "-" stands for "no configured program", which no path spells ("|" separates the parts).
    std::string key = core.settings().program_path ? "=" + *core.settings().program_path : "-";
    key += '|';
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0) key += ' ';
        key += args[i];
    }
    if (auto cached = core.cached_probe(key)) return *cached;
    std::string text;
    if (auto output = probe_cli(core, args, std::stop_source().get_token())) {
        text = output->stdout_text + "\n" + output->stderr_text;
    }
    if (!trim_unicode(text).empty()) core.cache_probe(key, text);
    return text;
}

Result<CliAccountStatus, AiError> cached_account_status(CliProviderCore& core,
                                                        const AccountRead& read) {
    if (auto cached = core.cached_account()) return *cached;
    auto status = read();
    if (status) core.cache_account(*status);
    return status;
}

void forget_account_status(CliProviderCore& core) {
    core.cache_account(std::nullopt);
}

int compare_versions(std::string_view a, std::string_view b) {
    auto parts = [](std::string_view v) {
        v = v.substr(0, v.find_first_of("-+"));
        std::vector<std::uint64_t> out;
        std::size_t start = 0;
        for (;;) {
            const std::size_t dot = v.find('.', start);
            const std::string_view piece =
                v.substr(start, dot == std::string_view::npos ? v.npos : dot - start);
            std::uint64_t n = 0;
            const bool numeric =
                !piece.empty() && std::all_of(piece.begin(), piece.end(),
                                              [](char c) { return c >= '0' && c <= '9'; });
            if (numeric) {
                for (char c : piece)
                    n = n > (UINT64_MAX - 9) / 10 ? UINT64_MAX : n * 10 + (c - '0');
            }
            out.push_back(n);
            if (dot == std::string_view::npos) break;
            start = dot + 1;
        }
        return out;
    };
    const auto x = parts(a);
    const auto y = parts(b);
    for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    }
    if (x.size() == y.size()) return 0;
    return x.size() < y.size() ? -1 : 1;
}

std::vector<AiInstallation> list_cli_installations(CliProviderCore& core) {
    const EnvList env = child_environment(core, std::nullopt, {});
    std::vector<AiInstallation> found = find_installations(core.provider(), core.context());
    for (AiInstallation& installation : found) {
        RunSpec spec;
        spec.program = installation.path;
        spec.args = {"--version"};
        spec.env = env;
        spec.time_limit = kProbeTimeLimit;
        auto output = core.runner().run(spec, std::stop_source().get_token());
        installation.version =
            output ? version_in_text(output->stdout_text + "\n" + output->stderr_text)
                   : std::nullopt;
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const AiInstallation& a, const AiInstallation& b) {
                         if (!a.version || !b.version)
                             return a.version.has_value() && !b.version.has_value();
                         return compare_versions(*a.version, *b.version) > 0;
                     });
    core.cache_installation(found.empty() ? std::nullopt : std::optional(found.front().path));
    if (const auto& configured = core.settings().program_path) {
        const std::filesystem::path wanted = without_trailing_separators(*configured);
        std::stable_partition(found.begin(), found.end(), [&](const AiInstallation& i) {
            return without_trailing_separators(i.path) == wanted;
        });
    }
    return found;
}

std::optional<AiError> check_sign_in(const CliProviderCore& core, const CliAccountStatus& status) {
    auto refuse = [&](std::string_view detail) {
        return AiError{redact(detail, kDetailChars), false, AiErrorKind::not_signed_in,
                       core.provider()};
    };
    if (status.signed_in) {
        if (status.api_billing && !core.settings().allow_api_billing) {
            return refuse(std::string(provider_display_name(core.provider())) +
                          " is signed in with a pay-per-use API key. Sign in with your "
                          "subscription, or allow API billing for this provider in Settings.");
        }
        return std::nullopt;
    }
    return refuse(status.detail ? std::string_view(*status.detail) : "not signed in");
}

AiError classify_cli_failure(AiProviderId provider, std::optional<int> exit_code,
                             std::string_view stdout_text, std::string_view stderr_text) {
    std::string text(stderr_text);
    text += '\n';
    text += stdout_text;
    AiErrorKind kind = AiErrorKind::provider_error;
    if (exit_code == 127) {
        kind = AiErrorKind::not_installed;
    } else {
        const std::string lower = unicode_lower(text);
        for (const PhraseGroup& group : failure_phrases()) {
            const bool hit = std::any_of(group.phrases.begin(), group.phrases.end(), [&](auto p) {
                return lower.find(p) != std::string::npos;
            });
            if (hit) {
                kind = group.kind;
                break;
            }
        }
    }
    const std::string_view output = trim_unicode(text);
    std::string detail = exit_code ? "exit code " + std::to_string(*exit_code) + ": " : "";
    detail += output;
    return AiError{redact(detail, kDetailChars), false, kind, provider};
}

}  // namespace vorlaquin::ai
