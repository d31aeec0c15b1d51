// The final review's AI side: the texts of one review part go to the AI in batches of locales with
// the review material; the findings about texts it was shown, less those the part's filters
// reject, come back as issues with a run record. A batch that fails on its own leaves its locales
// unfinished and the next batch goes on; a failure of the AI set-up ends the task.
//
// Blocks the job thread for the AI calls (slot, repair, retry and usage-limit pause included).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/ai/prompt_pack.hpp"
#include "vorlaquin/ai/request.hpp"
#include "vorlaquin/engine/ai/ai_task.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/optimizer/review/review_findings.hpp"
#include "vorlaquin/engine/optimizer/review/review_guard.hpp"
#include "vorlaquin/engine/optimizer/review/review_rules.hpp"

namespace vorlaquin::engine {

class JobContext;

// Locales per AI request: names 40, keywords 25, copy 3.
std::size_t review_batch_size(ReviewPart part);

// What every review call of a run is shown about the main listing.
struct ReviewMaterial {
    MaterialBlock main;
    std::vector<std::string> core_phrases;
    std::vector<std::string> brand_terms;
    std::vector<std::string> allowed_links;
    std::string facts;  // the live main listing, shown to the keywords and copy parts
};

struct ReviewTaskContext {
    ai::AiCallOptions options;
    AiTaskContext task;
    ai::PromptContext app;  // its store is the project's
    ReviewMaterial material;
    const OptimizerDoc* doc = nullptr;  // the run's start document
    LocaleSearchMap searches;
    TopicTexts topics;
};

struct ReviewAiResult {
    std::vector<ReviewIssue> issues;
    ReviewRun run;
};

// Called before each batch with the blocks done and the blocks in all.
using ReviewProgress = std::function<void(std::uint32_t done, std::uint32_t total)>;

ApiResult<ReviewAiResult> review_part_with_ai(const ReviewTaskContext& context,
                                              const std::vector<FieldText>& texts, ReviewPart part,
                                              std::string_view run_time,
                                              const ReviewProgress& progress);

// The texts of each part in turn, without progress; the runs are dropped.
ApiResult<std::vector<ReviewIssue>> recheck_with_ai(const ReviewTaskContext& context,
                                                    const std::vector<ReviewPart>& parts,
                                                    const std::vector<FieldText>& texts,
                                                    std::string_view run_time);

// "Reviewing names", "Scanning keyword fields", "Scanning copy".
std::string_view review_part_label(ReviewPart part);

// The job's progress inside part `step` of `steps`: step × 20 + done × 20 / total units of
// steps × 20, "{label} · {done} of {total} languages". A failed write is ignored.
ReviewProgress review_progress(const JobContext& job, ReviewPart part, std::uint32_t step,
                               std::uint32_t steps);

}  // namespace vorlaquin::engine
