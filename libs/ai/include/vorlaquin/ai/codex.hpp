// The Codex provider: runs the user's `codex exec` once per request in a read-only sandbox, in a
// private run folder, with the prompt on standard input and, when the program offers them, the
// answer schema in a file and the final message written to a file. The model list comes from
// `codex debug models`, else from Codex's own model cache; the efforts of a model from that list.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "vorlaquin/ai/cli_core.hpp"
#include "vorlaquin/ai/provider.hpp"

namespace vorlaquin::ai {

// The account from `codex login status` (standard output, a line feed, standard error).
CliAccountStatus read_codex_login_status(std::string_view text, bool clean_exit);

class CodexProvider final : public AiProvider {
  public:
    CodexProvider(std::unique_ptr<CliProviderCore> core,
                  std::optional<std::filesystem::path> run_root = std::nullopt);

    AiProviderId id() const override { return AiProviderId::codex; }
    bool capability_flag() const override { return true; }
    bool sees_images() const override { return true; }
    std::vector<AiInstallation> find_installation() const override;
    Result<CliAccountStatus, AiError> account_status(std::stop_token cancel) const override;
    Result<std::vector<ModelEntry>, AiError> list_models(std::stop_token cancel) const override;
    // The model's efforts from the last model list; "minimal", "low", "medium", "high" otherwise.
    std::vector<std::string> efforts(const std::optional<std::string>& model) const override;
    Result<AiAnswer, AiError> run(const AiRequest& request, std::stop_token cancel) const override;

  private:
    Result<CliAccountStatus, AiError> read_account(std::stop_token cancel) const;

    std::unique_ptr<CliProviderCore> core_;
    std::optional<std::filesystem::path> run_root_;
    mutable std::mutex models_mutex_;
    mutable std::vector<ModelEntry> models_;
};

}  // namespace vorlaquin::ai
