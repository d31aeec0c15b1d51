// The Ollama provider: a local Ollama server answers chat requests with one of its downloaded
// models. Its status asks the server, not the program: a server that answers is ready even when
// no `ollama` program is found on disk.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/ai/discovery.hpp"
#include "vorlaquin/ai/endpoints.hpp"
#include "vorlaquin/ai/provider.hpp"
#include "vorlaquin/netkit/client.hpp"

namespace vorlaquin::ai {

inline constexpr std::string_view kOllamaSuggestedModel = "qwen3:8b";

struct OllamaConfig {
    std::string base_url;  // empty: the local server's fixed address
    std::optional<std::string> model;
    std::optional<std::string> effort;
};

// "404 Not Found"; a number without a standard phrase gives "{n} <unknown status code>".
std::string status_with_reason(std::uint16_t status);

class OllamaProvider final : public AiProvider {
  public:
    OllamaProvider(OllamaConfig config, DiscoveryContext context, netkit::HttpClient client);

    AiProviderId id() const override { return AiProviderId::ollama; }
    bool capability_flag() const override { return true; }
    bool sees_images() const override { return true; }
    std::vector<AiInstallation> find_installation() const override;
    Result<CliAccountStatus, AiError> account_status(std::stop_token cancel) const override;
    Result<std::vector<ModelEntry>, AiError> list_models(std::stop_token cancel) const override;
    std::vector<std::string> efforts(const std::optional<std::string>& model) const override;
    Result<AiAnswer, AiError> run(const AiRequest& request, std::stop_token cancel) const override;
    ProviderStatus status(std::stop_token cancel) const override;

  private:
    Result<nlohmann::json, AiError> get_json(std::string_view path, std::stop_token cancel) const;
    Result<std::string, AiError> server_version(std::stop_token cancel) const;
    std::string url(std::string_view path) const;

    OllamaConfig config_;
    DiscoveryContext context_;
    netkit::HttpClient client_;
};

}  // namespace vorlaquin::ai
