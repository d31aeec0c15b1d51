#include "vorlaquin/ai/provider_factory.hpp"

#include "vorlaquin/ai/anthropic_api.hpp"
#include "vorlaquin/ai/claude_code.hpp"
#include "vorlaquin/ai/codex.hpp"
#include "vorlaquin/ai/cursor.hpp"
#include "vorlaquin/ai/discovery.hpp"
#include "vorlaquin/ai/gemini.hpp"
#include "vorlaquin/ai/grok.hpp"
#include "vorlaquin/ai/http_transport.hpp"
#include "vorlaquin/ai/ollama.hpp"
#include "vorlaquin/ai/opencode.hpp"
#include "vorlaquin/ai/openrouter.hpp"
#include "vorlaquin/netkit/api.hpp"

namespace vorlaquin::ai {

namespace {

// A back end of another version: every call fails as not installed, so chains pass it by.
class UnbuiltProvider final : public AiProvider {
  public:
    explicit UnbuiltProvider(AiProviderId id) : id_(id) {}

    AiProviderId id() const override { return id_; }
    bool capability_flag() const override {
        return id_ != AiProviderId::opencode && id_ != AiProviderId::gemini &&
               id_ != AiProviderId::cursor && id_ != AiProviderId::grok &&
               id_ != AiProviderId::antigravity && id_ != AiProviderId::openrouter;
    }
    bool sees_images() const override { return provider_sees_images(id_); }
    std::vector<AiInstallation> find_installation() const override { return {}; }
    Result<CliAccountStatus, AiError> account_status(std::stop_token) const override {
        return unexpected(error());
    }
    Result<std::vector<ModelEntry>, AiError> list_models(std::stop_token) const override {
        return unexpected(error());
    }
    std::vector<std::string> efforts(const std::optional<std::string>&) const override {
        return {};
    }
    Result<AiAnswer, AiError> run(const AiRequest&, std::stop_token) const override {
        return unexpected(error());
    }
    // Says why it cannot be used, whether or not its program is installed.
    ProviderStatus status(std::stop_token) const override {
        ProviderStatus out;
        out.provider = id_;
        out.failure = ai_failure(error());
        return out;
    }

  private:
    AiError error() const {
        return AiError{
            "this version cannot run " + std::string(provider_display_name(id_)) + " yet", false,
            AiErrorKind::not_installed, id_};
    }
    AiProviderId id_;
};

// A keyed API's address: the configured one when it is https on the official host or a local test
// server, else the official one, so the key never goes anywhere else.
std::string keyed_base_url(const std::optional<std::string>& configured, std::string_view official) {
    if (!configured || configured->empty()) return std::string(official);
    const std::string host = netkit::url_host(*configured);
    if (netkit::is_loopback_host(host) ||
        netkit::is_credential_host(*configured, netkit::url_host(official))) {
        return *configured;
    }
    return std::string(official);
}

}  // namespace

std::shared_ptr<AiProvider> make_provider(const AiProviderSetup& setup) {
    CliProviderSettings settings;
    settings.program_path = setup.binary_path;
    settings.model = setup.model;
    settings.effort = setup.effort;
    settings.allow_api_billing = setup.allow_api_billing;
    if (setup.id == AiProviderId::claude_code) {
        return std::make_shared<ClaudeCodeProvider>(
            std::make_unique<CliProviderCore>(setup.id, std::move(settings)));
    }
    if (setup.id == AiProviderId::codex) {
        return std::make_shared<CodexProvider>(
            std::make_unique<CliProviderCore>(setup.id, std::move(settings)));
    }
    if (setup.id == AiProviderId::cursor) {
        return std::make_shared<CursorProvider>(
            std::make_unique<CliProviderCore>(setup.id, std::move(settings)));
    }
    if (setup.id == AiProviderId::opencode) {
        return std::make_shared<OpenCodeProvider>(
            std::make_unique<CliProviderCore>(setup.id, std::move(settings)));
    }
    if (setup.id == AiProviderId::gemini) {
        return std::make_shared<GeminiProvider>(
            std::make_unique<CliProviderCore>(setup.id, std::move(settings)), setup.config_dir);
    }
    if (setup.id == AiProviderId::grok) {
        return std::make_shared<GrokProvider>(
            std::make_unique<CliProviderCore>(setup.id, std::move(settings)), setup.config_dir);
    }
    if (setup.id == AiProviderId::openrouter) {
        OpenRouterConfig config{keyed_base_url(setup.base_url, kOpenRouterBaseUrl), setup.api_key};
        return std::make_shared<OpenRouterProvider>(std::move(config), setup.model, setup.effort,
                                                    make_provider_http_client());
    }
    if (setup.id == AiProviderId::anthropic_api) {
        AnthropicApiConfig config{keyed_base_url(setup.base_url, kAnthropicBaseUrl), setup.api_key,
                                  setup.model, setup.effort};
        return std::make_shared<AnthropicApiProvider>(std::move(config),
                                                      make_provider_http_client());
    }
    if (setup.id == AiProviderId::ollama) {
        // The server is always the local one; only the engine's configuration moves it (tests).
        OllamaConfig config{setup.base_url.value_or(""), setup.model, setup.effort};
        if (!config.base_url.empty() && !netkit::is_loopback_host(netkit::url_host(config.base_url))) {
            config.base_url.clear();
        }
        DiscoveryContext context = read_discovery_context();
        if (setup.search_path) context.search_path = *setup.search_path;
        if (setup.search_home) context.home = *setup.search_home;
        return std::make_shared<OllamaProvider>(std::move(config), std::move(context),
                                                make_provider_http_client());
    }
    return std::make_shared<UnbuiltProvider>(setup.id);
}

}  // namespace vorlaquin::ai
