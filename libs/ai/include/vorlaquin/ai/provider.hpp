// One AI back end behind one interface (`AiProvider`), the records that cross it, the providers'
// cool-down record (`ProviderLimits`), the chain that holds the chosen provider and its stand-ins
// (`ProviderChain`) and the AI client through which tasks reach the selected provider (`AiClient`).
//
// Every operation blocks its calling thread (like a job body) and is safe to call from any thread
// at any time; handles are shared by reference count. Failures are `AiError` values.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/ai/error.hpp"
#include "vorlaquin/ai/models.hpp"
#include "vorlaquin/ai/provider_id.hpp"
#include "vorlaquin/ai/request.hpp"
#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/base/result.hpp"

namespace vorlaquin::ai {

// The successful result of `run`.
struct AiAnswer {
    std::optional<std::uint64_t> input_tokens;
    std::optional<std::uint64_t> output_tokens;
    std::optional<std::string> model;  // the model the provider says it used
    std::string text;
    std::shared_ptr<const nlohmann::json> json;  // the parsed answer, when the provider has one
};

// Where a found program's folder came from; wire names "path", "common_dir", "desktop_app".
enum class AiInstallSource : std::uint8_t { path, common_dir, desktop_app };
std::string_view install_source_name(AiInstallSource source);

// One installed copy of a provider's program.
struct AiInstallation {
    std::string path;  // as built from the folder and the program name (links not resolved)
    std::optional<std::string> version;
    AiInstallSource source = AiInstallSource::path;
    friend bool operator==(const AiInstallation&, const AiInstallation&) = default;
};

// A provider's sign-in check.
struct CliAccountStatus {
    bool signed_in = false;
    bool api_billing = false;           // signed in with a pay-per-use API key, not a subscription
    std::optional<std::string> detail;  // why it is not signed in, or a note on the sign-in
    std::optional<std::string> label;   // the account, e.g. "ann@example.com (max)"
    friend bool operator==(const CliAccountStatus&, const CliAccountStatus&) = default;
};

// What `status` reports; it never fails.
struct ProviderStatus {
    std::vector<AiInstallation> installations;  // in order of preference
    std::optional<AiInstallation> in_use;
    std::optional<AiFailure> failure;
    std::optional<CliAccountStatus> account;
    bool ready = false;
    AiProviderId provider = AiProviderId::claude_code;
};

// What `test_connection` reports; it never fails.
struct ConnectionTest {
    std::optional<std::string> answer;  // the answer's "answer" text as received
    std::optional<AiFailure> failure;
    std::uint64_t latency_ms = 0;
    bool ok = false;  // the trimmed answer is "5"
};

class AiProvider {
  public:
    virtual ~AiProvider() = default;

    virtual AiProviderId id() const = 0;
    // A fixed per-provider answer.
    virtual bool capability_flag() const = 0;
    // Whether the provider accepts attached images.
    virtual bool sees_images() const = 0;
    // The installed copies of its program, in order of preference; empty for the HTTP providers.
    virtual std::vector<AiInstallation> find_installation() const = 0;
    virtual Result<CliAccountStatus, AiError> account_status(std::stop_token cancel) const = 0;
    virtual Result<std::vector<ModelEntry>, AiError> list_models(std::stop_token cancel) const = 0;
    // The effort levels of `model` (none: the configured model); empty: no effort setting.
    virtual std::vector<std::string> efforts(const std::optional<std::string>& model) const = 0;
    // Sends one request. A cancelled call gives kind `cancelled`.
    virtual Result<AiAnswer, AiError> run(const AiRequest& request,
                                          std::stop_token cancel) const = 0;
    // The shared default: `default_provider_status`.
    virtual ProviderStatus status(std::stop_token cancel) const;
    // The shared default: `run_connection_test` (connection_test.hpp) through this provider's run.
    virtual ConnectionTest test_connection(std::stop_token cancel) const;
};

// The first installation is the copy in use. A provider that runs a program and has none fails
// `not_installed` ("no installation found") without asking for the account; otherwise the account
// check decides: an error is the failure (stamped with this provider), not signed in is
// `not_signed_in` with the account's detail (redacted, 800 characters). Ready when no failure.
ProviderStatus default_provider_status(const AiProvider& provider, std::stop_token cancel);

// The providers' cool-down record: until when each provider is passed over after it reported a
// usage limit. One per engine, in memory only. The mutex is held only for a lookup or a change.
struct ProviderLimits {
    std::mutex mutex;
    std::map<ProviderKind, UtcTime> until;
};

// The stored time for `kind` when it is later than `now`; none otherwise.
std::optional<UtcTime> provider_limited_until(ProviderLimits& limits, ProviderKind kind,
                                              UtcTime now);
void clear_provider_limit(ProviderLimits& limits, ProviderKind kind);
// Records (or replaces) the time until which `kind` is passed over.
void limit_provider(ProviderLimits& limits, ProviderKind kind, UtcTime until);

// How long a provider that reported a usage limit is passed over.
inline constexpr std::chrono::seconds kProviderCoolDown{3600};

// An ordered, non-empty list of providers sharing the engine's cool-down record. Its identity,
// flags, installations, account, models and efforts are those of its first provider, the one the
// user chose.
//
// `run` falls back: providers in cool-down are passed over while any other is available (all are
// tried when none is); the first gets the request as it is, later ones without model and effort
// (those belong to the first); not installed, not signed in and out of usage go on to the next
// (out of usage also starts that provider's one-hour cool-down, on `clock`); any other error ends
// the run. A request with images stops at the first provider that cannot see them ("this AI
// cannot see images"). A success lifts the provider's cool-down. With every provider unavailable
// the last error is returned.
class ProviderChain final : public AiProvider {
  public:
    // `clock` null: the system clock.
    ProviderChain(std::vector<std::shared_ptr<AiProvider>> providers,
                  std::shared_ptr<ProviderLimits> limits, std::shared_ptr<Clock> clock = nullptr);

    const std::vector<std::shared_ptr<AiProvider>>& providers() const { return providers_; }
    const std::shared_ptr<ProviderLimits>& limits() const { return limits_; }

    AiProviderId id() const override;
    bool capability_flag() const override;
    bool sees_images() const override;
    std::vector<AiInstallation> find_installation() const override;
    Result<CliAccountStatus, AiError> account_status(std::stop_token cancel) const override;
    Result<std::vector<ModelEntry>, AiError> list_models(std::stop_token cancel) const override;
    std::vector<std::string> efforts(const std::optional<std::string>& model) const override;
    Result<AiAnswer, AiError> run(const AiRequest& request, std::stop_token cancel) const override;

  private:
    std::vector<std::shared_ptr<AiProvider>> providers_;
    std::shared_ptr<ProviderLimits> limits_;
    std::shared_ptr<Clock> clock_;
};

// The shared object through which AI tasks reach the currently selected provider. The lock is
// held only while the handle is copied or replaced.
class AiClient {
  public:
    explicit AiClient(std::shared_ptr<AiProvider> provider) : provider_(std::move(provider)) {}
    // Replaces the selected provider (the job system's AI pause may switch it).
    void select(std::shared_ptr<AiProvider> provider);

  private:
    friend std::shared_ptr<AiProvider> current_provider(const AiClient& client);
    mutable std::shared_mutex mutex_;
    std::shared_ptr<AiProvider> provider_;
};

std::shared_ptr<AiProvider> current_provider(const AiClient& client);
bool current_provider_sees_images(const AiClient& client);

}  // namespace vorlaquin::ai
