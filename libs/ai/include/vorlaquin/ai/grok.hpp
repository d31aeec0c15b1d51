// The Grok provider: runs the user's `grok` program once per request, headless, one turn, without
// sub-agents, web search or tools, in a private run folder, with the prompt in a file, and reads
// the JSON it prints. The sign-in is read from "auth.json" in Grok's folder or a non-empty
// `XAI_API_KEY`; the latter is a pay-per-use key, used only when the settings allow API billing,
// and then it is the one credential passed on to the program.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "vorlaquin/ai/cli_core.hpp"
#include "vorlaquin/ai/provider.hpp"

namespace vorlaquin::ai {

class GrokProvider final : public AiProvider {
  public:
    // `config_dir`: GROK_HOME, else ~/.grok, else none. `run_root`: where run folders are made.
    GrokProvider(std::unique_ptr<CliProviderCore> core,
                 std::optional<std::filesystem::path> config_dir,
                 std::optional<std::filesystem::path> run_root = std::nullopt);

    AiProviderId id() const override { return AiProviderId::grok; }
    bool capability_flag() const override { return false; }
    bool sees_images() const override { return false; }
    std::vector<AiInstallation> find_installation() const override;
    Result<CliAccountStatus, AiError> account_status(std::stop_token cancel) const override;
    Result<std::vector<ModelEntry>, AiError> list_models(std::stop_token cancel) const override;
    std::vector<std::string> efforts(const std::optional<std::string>& model) const override;
    Result<AiAnswer, AiError> run(const AiRequest& request, std::stop_token cancel) const override;

  private:
    CliAccountStatus read_account() const;

    std::unique_ptr<CliProviderCore> core_;
    std::optional<std::filesystem::path> config_dir_;
    std::optional<std::filesystem::path> run_root_;
};

}  // namespace vorlaquin::ai
