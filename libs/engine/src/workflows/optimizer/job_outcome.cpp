#include "vorlaquin/engine/optimizer/job_outcome.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/optimizer/document.hpp"

namespace vorlaquin::engine {
namespace {

constexpr std::string_view kOutcomeTarget = "engine::workflows::optimizer";
constexpr std::string_view kReviewTag = "optimizer_review";

// Whether a job row's payload is an object whose task tag names the final review.
bool is_review_payload(const std::optional<std::string>& payload) {
    if (!payload) return false;
    const auto value = nlohmann::json::parse(*payload, nullptr, false);
    if (!value.is_object()) return false;
    const auto tag = value.find("task");
    return tag != value.end() && tag->is_string() && tag->get<std::string>() == kReviewTag;
}

}  // namespace

void apply_optimizer_outcome(OptimizerDoc& doc, OptimizerRunKind kind, const ApiStatus& result,
                             const std::string& at) {
    OptimizerState& state = doc.state;
    if (state.step == OptimizerStep::scouting) {
        state.step = state.options.empty() ? OptimizerStep::idle : OptimizerStep::options;
    } else if (state.step == OptimizerStep::localizing) {
        const bool drafted = std::any_of(state.locales.begin(), state.locales.end(), [](const auto& d) {
            return d.status != LocaleStatus::pending;
        });
        state.step = drafted ? OptimizerStep::ready : OptimizerStep::chosen;
    }
    if (result) {
        if (kind != OptimizerRunKind::localize) state.last_error.reset();
    } else if (result.error().code != codes::cancelled) {
        state.last_error = OptimizerRunError{kind, result.error().message, at};
    }
}

void record_optimizer_outcome(Engine& engine, std::int64_t project_id, OptimizerRunKind kind,
                              const ApiStatus& result) {
    const std::string at = format_rfc3339_seconds(engine.clock().now());
    auto recorded = update_optimizer_doc_with(engine, project_id, [&](OptimizerDoc& doc) -> ApiStatus {
        apply_optimizer_outcome(doc, kind, result, at);
        return {};
    });
    if (!recorded) {
        log_event(LogLevel::warn, kOutcomeTarget, "could not record optimizer outcome",
                  {{"error", recorded.error().message}, {"project", std::to_string(project_id)}});
    }
}

void queue_final_review(Engine& engine, std::int64_t project_id, std::vector<ReviewPart> parts) {
    const JobTask task{tasks::OptimizerReview{project_id, std::move(parts)}};
    auto queued = enqueue_unless_twin(engine, task, false, [](const JobRow& active, const NewJobRow& fresh) {
        return active.state == storage::JobState::queued && active.project_id == fresh.project_id &&
               is_review_payload(active.payload);
    });
    if (!queued) {
        log_event(LogLevel::warn, kOutcomeTarget, "could not queue the final review",
                  {{"error", queued.error().message}, {"project", std::to_string(project_id)}});
    }
}

}  // namespace vorlaquin::engine
