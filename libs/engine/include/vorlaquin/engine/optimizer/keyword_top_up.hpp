// Filling a short App Store keyword field: the AI is shown the current listing as an earlier
// answer that needs one correction (more search words), the answer's keyword entries are cleaned
// by the local rules, and the result is taken only when it kept the name and subtitle and really
// lengthened the field. After a final review, every reviewed keyword field that got shorter and
// has fewer than 80 characters is topped up, never with a word the review removed.
#pragma once

#include <string>
#include <vector>

#include "vorlaquin/ai/request.hpp"
#include "vorlaquin/ai/task_prompts.hpp"
#include "vorlaquin/engine/ai/ai_task.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/optimizer/localize_inputs.hpp"

namespace vorlaquin::engine {

class JobContext;

// Fields of this many characters or more are not topped up.
inline constexpr std::size_t kTopUpThreshold = 80;

struct KeywordTopUp {
    rules::Listing listing;
    std::vector<std::string> added;
};

// Only a stopped job is an error; a failed or rejected top-up gives `listing` back unchanged.
ApiResult<KeywordTopUp> top_up_keyword_field(rules::Listing listing, const AiTaskContext& task,
                                             const ai::PromptContext& context,
                                             const ai::LocalizeWriteInput& write,
                                             const ai::NameFieldTexts& texts,
                                             const LocaleInputs& inputs,
                                             const std::vector<std::string>& blocked_phrases,
                                             const ai::AiCallOptions& options);

// The reviewed locales' drafts whose keyword field the review shortened, topped up one by one;
// each write keeps a field the owner changed meanwhile and notes the added entries.
ApiStatus review_keyword_top_up(const JobContext& ctx, const storage::ProjectRow& project,
                                const AiTaskContext& task, const std::vector<std::string>& locales,
                                const OptimizerDoc& start);

}  // namespace vorlaquin::engine
