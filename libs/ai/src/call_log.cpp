#include "vorlaquin/ai/call_log.hpp"

#include <nlohmann/json.hpp>

#include "vorlaquin/ai/redact.hpp"
#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::ai {

namespace {

// A non-owning handle on the process-wide system clock.
std::shared_ptr<Clock> system_clock_handle() {
    return std::shared_ptr<Clock>(std::shared_ptr<Clock>{}, &system_clock());
}

std::uint64_t whole_milliseconds(MonoTime start, MonoTime end) {
    if (end < start) return 0;
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(end - start).count());
}

}  // namespace

CallLogProvider::CallLogProvider(std::shared_ptr<AiProvider> inner,
                                 std::optional<std::string> model, std::shared_ptr<AiCallSink> sink,
                                 std::shared_ptr<Clock> clock)
    : inner_(std::move(inner)),
      model_(std::move(model)),
      sink_(std::move(sink)),
      clock_(clock ? std::move(clock) : system_clock_handle()) {}

std::vector<AiInstallation> CallLogProvider::find_installation() const {
    return inner_->find_installation();
}
Result<CliAccountStatus, AiError> CallLogProvider::account_status(std::stop_token cancel) const {
    return inner_->account_status(std::move(cancel));
}
Result<std::vector<ModelEntry>, AiError> CallLogProvider::list_models(
    std::stop_token cancel) const {
    return inner_->list_models(std::move(cancel));
}
std::vector<std::string> CallLogProvider::efforts(const std::optional<std::string>& model) const {
    return inner_->efforts(model);
}
ProviderStatus CallLogProvider::status(std::stop_token cancel) const {
    return inner_->status(std::move(cancel));
}

Result<AiAnswer, AiError> CallLogProvider::run(const AiRequest& request,
                                               std::stop_token cancel) const {
    const UtcTime started_at = clock_->now();
    const MonoTime start = clock_->monotonic();
    auto result = inner_->run(request, std::move(cancel));
    if (!result && result.error().kind == AiErrorKind::cancelled) return result;

    AiCallRecord record;
    record.project_id = request.project_id;
    record.job_id = request.job_id;
    record.task = request.task;
    record.duration_ms = whole_milliseconds(start, clock_->monotonic());
    record.started_at = started_at;
    record.provider = inner_->id();
    const bool full_text = sink_->keep_full_text();
    // A request's own model wins even when blank; a blank model counts as none.
    std::optional<std::string> base_model = request.model ? request.model : model_;
    if (base_model && trim_unicode(*base_model).empty()) base_model.reset();

    if (result) {
        record.model = result->model ? result->model : base_model;
        record.input_tokens = result->input_tokens;
        record.output_tokens = result->output_tokens;
        if (full_text) {
            record.answer = redact(result->json ? to_compact_json(*result->json) : result->text,
                                   kLoggedAnswerChars);
        }
    } else {
        const AiError& error = result.error();
        record.model = base_model;
        record.error_kind = error.kind;
        record.error_message = ai_error_message(AiError{"", false, error.kind, inner_->id()});
        if (full_text) record.error_detail = redact(error.detail, kLoggedDetailChars);
    }
    sink_->record(record);
    return result;
}

}  // namespace vorlaquin::ai
