#include "vorlaquin/ai/provider.hpp"

#include <array>

#include "vorlaquin/base/text.hpp"

namespace vorlaquin::ai {

namespace {

constexpr std::array<std::string_view, 3> kSourceNames{"path", "common_dir", "desktop_app"};

AiFailure failure_of(AiErrorKind kind, std::string detail, AiProviderId provider) {
    return ai_failure(AiError{std::move(detail), false, kind, provider});
}

}  // namespace

std::string_view install_source_name(AiInstallSource source) {
    return kSourceNames[static_cast<std::size_t>(source)];
}

ProviderStatus AiProvider::status(std::stop_token cancel) const {
    return default_provider_status(*this, std::move(cancel));
}

ProviderStatus default_provider_status(const AiProvider& provider, std::stop_token cancel) {
    ProviderStatus out;
    out.installations = provider.find_installation();
    if (out.installations.empty()) {
        out.failure =
            failure_of(AiErrorKind::not_installed, "no installation found", provider.id());
        return out;
    }
    out.in_use = out.installations.front();
    auto account = provider.account_status(std::move(cancel));
    if (!account) {
        out.failure = ai_failure(account.error());
    } else {
        if (!account->signed_in) {
            const std::string detail = account->detail.value_or("");
            out.failure = failure_of(AiErrorKind::not_signed_in,
                                     std::string(truncate_chars(detail, 800)), provider.id());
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
Result<AiAnswer, AiError> ProviderChain::run(const AiRequest&, std::stop_token) const {
    return unexpected(AiError{"the provider fallback is not available yet", false,
                              AiErrorKind::provider_error, id()});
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
