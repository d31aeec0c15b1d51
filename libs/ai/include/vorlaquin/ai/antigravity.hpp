// The Antigravity provider: runs the user's `agy` once per request in its sandbox with slash
// commands off, in a private run folder, giving it the prompt only through a private channel its
// --help lists (stream-json input, plain standard input or a prompt file); a program that lists
// none is refused rather than handed the prompt on its command line.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "vorlaquin/ai/cli_core.hpp"
#include "vorlaquin/ai/provider.hpp"

namespace vorlaquin::ai {

class AntigravityProvider final : public AiProvider {
  public:
    AntigravityProvider(std::unique_ptr<CliProviderCore> core,
                        std::optional<std::filesystem::path> run_root = std::nullopt);

    AiProviderId id() const override { return AiProviderId::antigravity; }
    bool capability_flag() const override { return false; }
    bool sees_images() const override { return false; }
    std::vector<AiInstallation> find_installation() const override;
    Result<CliAccountStatus, AiError> account_status(std::stop_token cancel) const override;
    Result<std::vector<ModelEntry>, AiError> list_models(std::stop_token cancel) const override;
    std::vector<std::string> efforts(const std::optional<std::string>& model) const override;
    Result<AiAnswer, AiError> run(const AiRequest& request, std::stop_token cancel) const override;

  private:
    std::unique_ptr<CliProviderCore> core_;
    std::optional<std::filesystem::path> run_root_;
};

// The answer of a clean run's standard output: the first "result" event's "result", else the
// whole output as JSON, else the output itself; a failure text when the result says so.
Result<std::string, std::string> read_antigravity_output(std::string_view stdout_text);

}  // namespace vorlaquin::ai
