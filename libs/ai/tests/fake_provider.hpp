// A provider whose run answers what the test sets, advancing a manual clock by the call's length.
#pragma once

#include <functional>
#include <memory>

#include "vorlaquin/ai/provider.hpp"

namespace vorlaquin::ai::testing {

class ScriptedProvider final : public AiProvider {
  public:
    using Run = std::function<Result<AiAnswer, AiError>(const AiRequest&)>;
    ScriptedProvider(AiProviderId id, Run run) : id_(id), run_(std::move(run)) {}

    AiProviderId id() const override { return id_; }
    bool capability_flag() const override { return true; }
    bool sees_images() const override { return provider_sees_images(id_); }
    std::vector<AiInstallation> find_installation() const override { return installations; }
    Result<CliAccountStatus, AiError> account_status(std::stop_token) const override {
        return account;
    }
    Result<std::vector<ModelEntry>, AiError> list_models(std::stop_token) const override {
        return std::vector<ModelEntry>{};
    }
    std::vector<std::string> efforts(const std::optional<std::string>&) const override {
        return {"low"};
    }
    Result<AiAnswer, AiError> run(const AiRequest& request, std::stop_token) const override {
        return run_(request);
    }

    std::vector<AiInstallation> installations;
    Result<CliAccountStatus, AiError> account = CliAccountStatus{true, false, std::nullopt};

  private:
    AiProviderId id_;
    Run run_;
};

}  // namespace vorlaquin::ai::testing
