#include "vorlaquin/ai/provider.hpp"

#include <array>

#include "vorlaquin/ai/connection_test.hpp"
#include "vorlaquin/ai/redact.hpp"
#include "vorlaquin/base/log.hpp"

namespace vorlaquin::ai {

namespace {

constexpr std::array<std::string_view, 3> kSourceNames{"path", "common_dir", "desktop_app"};

constexpr std::string_view kProvidersTarget = "ai::providers";

AiFailure failure_of(AiErrorKind kind, std::string detail, AiProviderId provider) {
    return ai_failure(AiError{std::move(detail), false, kind, provider});
}

// The errors after which the chain tries the next provider.
bool is_unavailable(AiErrorKind kind) {
    return kind == AiErrorKind::not_installed || kind == AiErrorKind::not_signed_in ||
           kind == AiErrorKind::out_of_usage;
}

}  // namespace

std::string_view install_source_name(AiInstallSource source) {
    return kSourceNames[static_cast<std::size_t>(source)];
}

ProviderStatus AiProvider::status(std::stop_token cancel) const {
    return default_provider_status(*this, std::move(cancel));
}

ConnectionTest AiProvider::test_connection(std::stop_token cancel) const {
    return run_connection_test(*this, std::move(cancel));
}

ProviderStatus default_provider_status(const AiProvider& provider, std::stop_token cancel) {
    ProviderStatus out;
    out.provider = provider.id();
    out.installations = provider.find_installation();
    if (!out.installations.empty()) out.in_use = out.installations.front();
    if (!out.in_use && needs_installation(out.provider)) {
        out.failure = failure_of(AiErrorKind::not_installed,
                                 redact("no installation found", kDetailChars), out.provider);
        return out;
    }
    auto account = provider.account_status(std::move(cancel));
    if (!account) {
        AiError error = std::move(account).error();
        error.provider = out.provider;
        out.failure = ai_failure(error);
    } else {
        if (!account->signed_in) {
            out.failure =
                failure_of(AiErrorKind::not_signed_in,
                           redact(account->detail.value_or(""), kDetailChars), out.provider);
        }
        out.account = std::move(*account);
    }
    out.ready = !out.failure.has_value();
    return out;
}

std::optional<UtcTime> provider_limited_until(ProviderLimits& limits, ProviderKind kind,
                                              UtcTime now) {
    const std::lock_guard lock(limits.mutex);
    const auto it = limits.until.find(kind);
    if (it == limits.until.end() || it->second <= now) return std::nullopt;
    return it->second;
}

void clear_provider_limit(ProviderLimits& limits, ProviderKind kind) {
    const std::lock_guard lock(limits.mutex);
    limits.until.erase(kind);
}

void limit_provider(ProviderLimits& limits, ProviderKind kind, UtcTime until) {
    const std::lock_guard lock(limits.mutex);
    limits.until.insert_or_assign(kind, until);
}

ProviderChain::ProviderChain(std::vector<std::shared_ptr<AiProvider>> providers,
                             std::shared_ptr<ProviderLimits> limits, std::shared_ptr<Clock> clock)
    : providers_(std::move(providers)),
      limits_(std::move(limits)),
      clock_(clock ? std::move(clock)
                   : std::shared_ptr<Clock>(std::shared_ptr<Clock>{}, &system_clock())) {}

AiProviderId ProviderChain::id() const {
    return providers_.front()->id();
}
bool ProviderChain::capability_flag() const {
    return providers_.front()->capability_flag();
}
bool ProviderChain::sees_images() const {
    return providers_.front()->sees_images();
}
std::vector<AiInstallation> ProviderChain::find_installation() const {
    return providers_.front()->find_installation();
}
Result<CliAccountStatus, AiError> ProviderChain::account_status(std::stop_token cancel) const {
    return providers_.front()->account_status(std::move(cancel));
}
Result<std::vector<ModelEntry>, AiError> ProviderChain::list_models(std::stop_token cancel) const {
    return providers_.front()->list_models(std::move(cancel));
}
std::vector<std::string> ProviderChain::efforts(const std::optional<std::string>& model) const {
    return providers_.front()->efforts(model);
}
Result<AiAnswer, AiError> ProviderChain::run(const AiRequest& request,
                                             std::stop_token cancel) const {
    const UtcTime now = clock_->now();
    std::vector<bool> limited(providers_.size(), false);
    std::size_t available = 0;
    for (std::size_t p = 0; p < providers_.size(); ++p) {
        limited[p] = provider_limited_until(*limits_, provider_kind_of(providers_[p]->id()), now)
                         .has_value();
        if (!limited[p]) ++available;
    }
    std::optional<AiError> last;
    for (std::size_t p = 0; p < providers_.size(); ++p) {
        if (available > 0 && limited[p]) continue;
        const AiProvider& provider = *providers_[p];
        const ProviderKind kind = provider_kind_of(provider.id());
        if (!request.images.empty() && !provider.sees_images()) {
            return unexpected(AiError{redact("this AI cannot see images", kDetailChars), false,
                                      AiErrorKind::provider_error, provider.id()});
        }
        // The model and effort were chosen for the first provider; a stand-in uses its own.
        std::optional<AiRequest> stand_in;
        if (p > 0) {
            stand_in = request;
            stand_in->model.reset();
            stand_in->effort.reset();
        }
        auto reply = provider.run(stand_in ? *stand_in : request, cancel);
        if (reply) {
            clear_provider_limit(*limits_, kind);
            return reply;
        }
        AiError error = std::move(reply).error();
        if (!is_unavailable(error.kind)) return unexpected(std::move(error));
        if (error.kind == AiErrorKind::out_of_usage) {
            limit_provider(*limits_, kind, clock_->now() + kProviderCoolDown);
        }
        error.provider = provider.id();
        log_event(
            LogLevel::info, kProvidersTarget, "provider unavailable, trying next",
            {{"from", std::string(provider_kind_name(kind))}, {"error", ai_error_message(error)}});
        last = std::move(error);
    }
    if (last) return unexpected(std::move(*last));
    return unexpected(AiError{"no provider", false, AiErrorKind::not_installed, std::nullopt});
}

void AiClient::select(std::shared_ptr<AiProvider> provider) {
    const std::unique_lock lock(mutex_);
    provider_ = std::move(provider);
}

std::shared_ptr<AiProvider> current_provider(const AiClient& client) {
    const std::shared_lock lock(client.mutex_);
    return client.provider_;
}

bool current_provider_sees_images(const AiClient& client) {
    const auto provider = current_provider(client);
    return provider && provider->sees_images();
}

}  // namespace vorlaquin::ai
