// The OpenRouter provider: answers through OpenRouter's chat completions API with the owner's key,
// lists OpenRouter's model catalogue (fetched without the key, cached for an hour per base address
// in one process-wide cache, an older list used when a fetch fails) and checks the key.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/ai/endpoints.hpp"
#include "vorlaquin/ai/http_errors.hpp"
#include "vorlaquin/ai/provider.hpp"
#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/netkit/client.hpp"

namespace vorlaquin::ai {

inline constexpr std::string_view kOpenRouterDefaultModel = "openrouter/free";
inline constexpr std::uint32_t kOpenRouterOutputCap = 16000;
inline constexpr std::chrono::seconds kOpenRouterCatalogueFresh{3600};

// One catalogue entry; prices in dollars per million tokens.
struct OpenRouterModel {
    std::optional<double> prompt_price;
    std::optional<double> completion_price;
    std::string id;
    std::string name;
    bool free = false;
    bool structured_outputs = false;
    bool response_format = false;
    bool reasoning = false;
};

// One element of the "data" list, or none when it cannot answer a text chat request.
std::optional<OpenRouterModel> parse_openrouter_model(const nlohmann::json& element);
// Router model, other free models, priced (cheaper first), unpriced; then lower-cased name.
void sort_openrouter_models(std::vector<OpenRouterModel>& models);
// The settings list: "{name} · {price text}", efforts when the model takes a reasoning effort.
ModelEntry openrouter_model_entry(const OpenRouterModel& model);

// The process-wide catalogue cache, keyed by the base address without trailing "/".
std::optional<std::vector<OpenRouterModel>> cached_models_fresh(const std::string& key,
                                                                MonoTime now);
std::optional<std::vector<OpenRouterModel>> cached_models_any(const std::string& key);
void store_cached_models(const std::string& key, const std::vector<OpenRouterModel>& models,
                         MonoTime now);

class OpenRouterProvider final : public AiProvider {
  public:
    // `config.base_url` empty: the official address.
    OpenRouterProvider(OpenRouterConfig config, std::optional<std::string> model,
                       std::optional<std::string> effort, netkit::HttpClient client);

    AiProviderId id() const override { return AiProviderId::openrouter; }
    bool capability_flag() const override { return false; }
    bool sees_images() const override { return true; }
    std::vector<AiInstallation> find_installation() const override { return {}; }
    Result<CliAccountStatus, AiError> account_status(std::stop_token cancel) const override;
    Result<std::vector<ModelEntry>, AiError> list_models(std::stop_token cancel) const override;
    std::vector<std::string> efforts(const std::optional<std::string>& model) const override;
    Result<AiAnswer, AiError> run(const AiRequest& request, std::stop_token cancel) const override;

    // The catalogue, from the cache while it is fresh (unless `forced`), else fetched.
    Result<std::vector<OpenRouterModel>, AiError> fetch_models(std::chrono::milliseconds limit,
                                                               std::stop_token cancel,
                                                               bool forced) const;

  private:
    bool has_key() const;
    netkit::RequestSpec keyed(netkit::RequestSpec spec) const;

    OpenRouterConfig config_;
    std::optional<std::string> model_;
    std::optional<std::string> effort_;
    netkit::HttpClient client_;
};

}  // namespace vorlaquin::ai
