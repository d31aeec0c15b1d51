// The Gemini CLI provider: runs the user's `gemini` program once per request with the prompt on
// standard input, in a private run folder whose ".gemini/settings.json" takes every tool away.
// Signed in through Google ("oauth_creds.json" in ~/.gemini) or a non-empty `GEMINI_API_KEY`,
// the latter a pay-per-use key used only when the settings allow API billing.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "vorlaquin/ai/cli_core.hpp"
#include "vorlaquin/ai/provider.hpp"

namespace vorlaquin::ai {

inline constexpr std::string_view kGeminiLockdown =
    R"json({"excludeTools":["run_shell_command","write_file","replace","read_file","read_many_files","list_directory","glob","search_file_content","web_fetch","google_web_search","save_memory"],"coreTools":[]})json";

class GeminiProvider final : public AiProvider {
  public:
    // `config_dir`: ~/.gemini, none without a home folder.
    GeminiProvider(std::unique_ptr<CliProviderCore> core,
                   std::optional<std::filesystem::path> config_dir,
                   std::optional<std::filesystem::path> run_root = std::nullopt);

    AiProviderId id() const override { return AiProviderId::gemini; }
    bool capability_flag() const override { return false; }
    bool sees_images() const override { return false; }
    std::vector<AiInstallation> find_installation() const override;
    Result<CliAccountStatus, AiError> account_status(std::stop_token cancel) const override;
    Result<std::vector<ModelEntry>, AiError> list_models(std::stop_token cancel) const override;
    std::vector<std::string> efforts(const std::optional<std::string>& model) const override;
    Result<AiAnswer, AiError> run(const AiRequest& request, std::stop_token cancel) const override;

  private:
    std::unique_ptr<CliProviderCore> core_;
    std::optional<std::filesystem::path> config_dir_;
    std::optional<std::filesystem::path> run_root_;
};

}  // namespace vorlaquin::ai
