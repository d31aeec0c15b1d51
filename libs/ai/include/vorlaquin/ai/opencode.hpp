// The OpenCode provider: runs the user's `opencode run --format json` once per request with the
// prompt on standard input, in a private run folder, with a configuration (in the environment)
// that denies every permission and turns every tool off, and joins the text of the events it
// prints.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "vorlaquin/ai/cli_core.hpp"
#include "vorlaquin/ai/provider.hpp"

namespace vorlaquin::ai {

inline constexpr std::string_view kOpenCodeConfig =
    R"json({"permission":{"edit":"deny","bash":"deny","webfetch":"deny","external_directory":"deny","doom_loop":"deny"},"tools":{"bash":false,"edit":false,"write":false,"patch":false,"webfetch":false,"read":false,"glob":false,"grep":false,"list":false,"task":false,"todowrite":false}})json";

// The account from `opencode auth list`: one connected provider per credential line.
CliAccountStatus read_opencode_credentials(std::string_view text);

// The answer of a run's JSON event lines, or the failure text of its first failure event.
struct OpenCodeEvents {
    std::string answer;
    std::optional<std::string> failure;
};
OpenCodeEvents read_opencode_events(std::string_view stdout_text);

// "model#effort" when an effort is given and the model has no "#"; none without a model.
std::optional<std::string> opencode_model_argument(const std::optional<std::string>& model,
                                                   const std::optional<std::string>& effort);

class OpenCodeProvider final : public AiProvider {
  public:
    OpenCodeProvider(std::unique_ptr<CliProviderCore> core,
                     std::optional<std::filesystem::path> run_root = std::nullopt);

    AiProviderId id() const override { return AiProviderId::opencode; }
    bool capability_flag() const override { return false; }
    bool sees_images() const override { return false; }
    std::vector<AiInstallation> find_installation() const override;
    Result<CliAccountStatus, AiError> account_status(std::stop_token cancel) const override;
    Result<std::vector<ModelEntry>, AiError> list_models(std::stop_token cancel) const override;
    std::vector<std::string> efforts(const std::optional<std::string>& model) const override;
    Result<AiAnswer, AiError> run(const AiRequest& request, std::stop_token cancel) const override;

  private:
    Result<CliAccountStatus, AiError> read_account(std::stop_token cancel) const;

    std::unique_ptr<CliProviderCore> core_;
    std::optional<std::filesystem::path> run_root_;
};

}  // namespace vorlaquin::ai
