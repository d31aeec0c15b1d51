#include "vorlaquin/ai/provider_factory.hpp"

#include "vorlaquin/ai/anthropic_api.hpp"
#include "vorlaquin/ai/antigravity.hpp"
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
    if (setup.id == AiProviderId::antigravity) {
        return std::make_shared<AntigravityProvider>(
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
    return std::make_shared<AnthropicApiProvider>(
        AnthropicApiConfig{keyed_base_url(setup.base_url, kAnthropicBaseUrl), setup.api_key,
                           setup.model, setup.effort},
        make_provider_http_client());
}

}  // namespace vorlaquin::ai
