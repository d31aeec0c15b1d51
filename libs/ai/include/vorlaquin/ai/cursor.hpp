// The Cursor agent provider: runs the user's `cursor-agent -p` once per request with the prompt on
// standard input, in a private run folder whose ".cursor/cli.json" denies shell commands, reads
// and writes, and reads the JSON result it prints.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "vorlaquin/ai/cli_core.hpp"
#include "vorlaquin/ai/provider.hpp"

namespace vorlaquin::ai {

// The account from `cursor-agent status` (standard output, a line feed, standard error).
CliAccountStatus read_cursor_status(std::string_view text);

class CursorProvider final : public AiProvider {
  public:
    CursorProvider(std::unique_ptr<CliProviderCore> core,
                   std::optional<std::filesystem::path> run_root = std::nullopt);

    AiProviderId id() const override { return AiProviderId::cursor; }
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
