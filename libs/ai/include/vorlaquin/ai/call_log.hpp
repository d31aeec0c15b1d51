// The AI call log wrapper: every request sent to an AI provider leaves one record (when it
// started, how long it took, which provider, model, task, project and job, how it failed, the
// tokens it used). Prompts are never kept; the answer and the error detail only while the owner
// keeps full text, and then redacted and cut (20000 and 2000 characters).
//
// `CallLogProvider` is itself an `AiProvider`: it forwards every operation to the wrapped one and,
// for `run`, hands one `AiCallRecord` to the sink. Logging never changes a call's outcome, and a
// cancelled call leaves no record. The wrapper holds no lock; the sink does its own locking.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "vorlaquin/ai/provider.hpp"
#include "vorlaquin/base/clock.hpp"

namespace vorlaquin::ai {

struct AiCallRecord {
    std::optional<std::int64_t> project_id;
    std::optional<std::int64_t> job_id;
    std::optional<std::string> task;
    std::optional<std::uint64_t> input_tokens;   // none on failure
    std::optional<std::uint64_t> output_tokens;  // none on failure
    std::optional<std::string> model;
    std::optional<std::string> error_message;  // the kind's sentence, never detail text
    std::optional<std::string> error_detail;   // full text only
    std::optional<std::string> answer;         // full text only
    std::uint64_t duration_ms = 0;
    UtcTime started_at;
    AiProviderId provider = AiProviderId::claude_code;
    std::optional<AiErrorKind> error_kind;  // none: answered
};

// Where records go (the engine's `ai_calls` table). Thread-safe; `record` never fails towards
// the caller.
class AiCallSink {
  public:
    virtual ~AiCallSink() = default;
    virtual bool keep_full_text() const = 0;
    virtual void record(const AiCallRecord& record) = 0;
};

class CallLogProvider final : public AiProvider {
  public:
    // `model`: the model the engine resolved for the wrapped provider, used when a request names
    // none. `clock` defaults to the system clock.
    CallLogProvider(std::shared_ptr<AiProvider> inner, std::optional<std::string> model,
                    std::shared_ptr<AiCallSink> sink, std::shared_ptr<Clock> clock = nullptr);

    const std::shared_ptr<AiProvider>& inner() const { return inner_; }
    const std::optional<std::string>& model() const { return model_; }
    const std::shared_ptr<AiCallSink>& sink() const { return sink_; }

    AiProviderId id() const override { return inner_->id(); }
    bool capability_flag() const override { return inner_->capability_flag(); }
    bool sees_images() const override { return inner_->sees_images(); }
    std::vector<AiInstallation> find_installation() const override;
    Result<CliAccountStatus, AiError> account_status(std::stop_token cancel) const override;
    Result<std::vector<ModelEntry>, AiError> list_models(std::stop_token cancel) const override;
    std::vector<std::string> efforts(const std::optional<std::string>& model) const override;
    Result<AiAnswer, AiError> run(const AiRequest& request, std::stop_token cancel) const override;
    ProviderStatus status(std::stop_token cancel) const override;

  private:
    std::shared_ptr<AiProvider> inner_;
    std::optional<std::string> model_;
    std::shared_ptr<AiCallSink> sink_;
    std::shared_ptr<Clock> clock_;
};

}  // namespace vorlaquin::ai
