// The AI providers layer as the job system uses it: the provider handle (`AiProvider`), the chain
// that falls back from one provider to the next (`ProviderChain`), the error every AI call fails
// with (`AiError`) and the services that make back ends and read their errors
// (`AiProviderServices`).
//
// The layer numbers its back ends its own way (`ProviderKind`: claude_code, codex, opencode,
// ollama, anthropic_api, gemini, ...), unlike the settings and commands (`AiProviderId`); the two
// map by name.
//
// Only what the job system needs is declared here: a handle's identity, and the chain's list. The
// provider operations (models, account status, run) and the chain's fallback run belong to the
// AI layer and join these types when it is built.
//
// Every type here is safe to share between threads; handles are shared by reference count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/wire/command_words.hpp"

namespace vorlaquin::engine {

class AiCallRecorder;

// The AI layer's own numbering of its back ends.
enum class ProviderKind : std::uint8_t {
    claude_code,
    codex,
    opencode,
    ollama,
    anthropic_api,
    gemini,
    cursor,
    grok,
    antigravity,
    openrouter,
};
inline constexpr std::size_t kProviderKindCount = 10;

ProviderKind provider_kind_of(AiProviderId id);
// By name; a value outside the layer's table maps to none.
std::optional<AiProviderId> provider_id_of(ProviderKind kind);
// "Claude Code", "Codex", ..., "Anthropic API", "OpenRouter".
std::string_view provider_display_name(AiProviderId id);

enum class AiErrorKind : std::uint8_t {
    not_installed,
    not_signed_in,
    usage_limit,
    timeout,
    unusable_answer,
    empty_answer,
    model_unavailable,
    outdated_cli,
    provider_error,
    cancelled,
};

// An AI failure. `detail` is the technical text (the provider's own words, already redacted);
// `provider` is none when the failure names no provider.
struct AiError {
    std::string detail;
    bool default_model = false;
    AiErrorKind kind = AiErrorKind::provider_error;
    std::optional<ProviderKind> provider;
    friend bool operator==(const AiError&, const AiError&) = default;
};

// One AI back end.
class AiProvider {
  public:
    virtual ~AiProvider() = default;
    virtual ProviderKind kind() const = 0;
};

// A back end wrapped with the model it runs (none: the provider's default) and the AI call log
// that records its calls. The log outlives every handle (it is the engine's).
class AiProviderHandle final : public AiProvider {
  public:
    AiProviderHandle(std::shared_ptr<AiProvider> provider, std::optional<std::string> model,
                     const AiCallRecorder& call_log)
        : provider_(std::move(provider)), model_(std::move(model)), call_log_(&call_log) {}

    ProviderKind kind() const override { return provider_->kind(); }
    const std::shared_ptr<AiProvider>& provider() const { return provider_; }
    const std::optional<std::string>& model() const { return model_; }
    const AiCallRecorder& call_log() const { return *call_log_; }

  private:
    std::shared_ptr<AiProvider> provider_;
    std::optional<std::string> model_;
    const AiCallRecorder* call_log_;
};

// The providers' cool-down record: until when each provider is passed over after it reported a
// usage limit. One per engine, in memory only.
struct ProviderLimits {
    std::mutex mutex;
    std::map<ProviderKind, UtcTime> until;
};

// An ordered, non-empty list of provider handles tried in turn, sharing the engine's cool-down
// record. Its identity is that of its first provider, the one the user chose.
class ProviderChain final : public AiProvider {
  public:
    ProviderChain(std::vector<std::shared_ptr<AiProvider>> providers,
                  std::shared_ptr<ProviderLimits> limits)
        : providers_(std::move(providers)), limits_(std::move(limits)) {}

    ProviderKind kind() const override { return providers_.front()->kind(); }
    const std::vector<std::shared_ptr<AiProvider>>& providers() const { return providers_; }
    const std::shared_ptr<ProviderLimits>& limits() const { return limits_; }

  private:
    std::vector<std::shared_ptr<AiProvider>> providers_;
    std::shared_ptr<ProviderLimits> limits_;
};

// What the provider layer builds one provider object from.
struct AiProviderSetup {
    AiProviderId id = AiProviderId::claude_code;
    // From the settings only when they are for this provider: model, effort name, program path
    // (the last for command-line agents only).
    std::optional<std::string> model;
    std::optional<std::string> effort;
    std::optional<std::string> binary_path;
    // Ollama and the two HTTP APIs.
    std::optional<std::string> base_url;
    std::optional<std::string> api_key;
    std::uint32_t output_limit = 0;  // the HTTP APIs' max_tokens
    // Ollama: where to look for its program.
    std::optional<std::string> search_path;
    std::optional<std::string> search_home;
    // Gemini: its configuration folder. Grok: its home folder.
    std::optional<std::filesystem::path> config_dir;
};

// What the engine asks of the AI layer. Thread-safe.
class AiProviderServices {
  public:
    virtual ~AiProviderServices() = default;
    // The back end of one provider, built from its setup (an absent key of a pay-per-use provider
    // makes a back end that fails its calls as not installed).
    virtual ApiResult<std::shared_ptr<AiProvider>> make_provider(const AiProviderSetup& setup) = 0;
    // The user-facing sentence of an error, e.g. "Claude Code has reached its usage or rate limit
    // for now."
    virtual std::string ai_error_message(const AiError& error) const = 0;
    // When the provider says its limit resets, read from its error text; none when it does not.
    virtual std::optional<UtcTime> parse_limit_reset(std::string_view detail,
                                                     UtcTime now) const = 0;
    // The text with secrets replaced by "[redacted]" and cut to `max_chars` characters.
    virtual std::string redact(std::string_view text, std::size_t max_chars) const = 0;
};

}  // namespace vorlaquin::engine
