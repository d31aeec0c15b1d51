// The optimizer's localization run: carries the chosen option into the project's other locales,
// one locale after another (scope `markets`) or in batches side by side (scope `all`), storing each
// locale's draft or failure as it is known and closing with the step, the failures and the summary.
//
// Blocks the job thread. Batches run on threads of their own; when one batch fails, the others are
// stopped and waited for before the run returns, so nothing of the run goes on after its end.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vorlaquin/ai/keyword_localize.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/job_task.hpp"
#include "vorlaquin/engine/optimizer/locale_targets.hpp"
#include "vorlaquin/engine/optimizer/localize_candidates.hpp"
#include "vorlaquin/engine/optimizer/records.hpp"

namespace vorlaquin::engine {

class Engine;
class JobContext;

// The AI and drafting work a localization run hands out; each gets the context of its own batch
// (whose stop also follows the job's).
struct LocalizeRunSteps {
    std::function<Result<ai::LocalizeBatchResult, ai::AiError>(const JobContext&,
                                                                const ai::KeywordLocalizeBatch&)>
        localize_keywords;
    std::function<ApiResult<std::vector<CandidateSet>>(const JobContext&, const LocaleTarget&)>
        candidates;
    std::function<ApiResult<LocaleDraft>(const JobContext&, const LocaleTarget&,
                                         const std::vector<CandidateSet>&, bool fast)>
        write_locale;
    std::uint32_t parallel = 1;  // batches in flight at most (0 reads as 1)
};

// A fast-mode target's sets, one per core phrase: [localized, core] or [core] (normalized), the
// localized form taken from the row of the core phrase in the target's country.
std::vector<CandidateSet> fast_candidate_sets(const std::vector<std::string>& core_phrases,
                                              const LocaleTarget& target,
                                              const std::vector<ai::LocalizedKeywordRow>& rows);

// The run with the given steps; fails `ai_error` with the summary when every locale failed.
ApiStatus run_optimizer_localize(Engine& engine, const JobContext& ctx,
                                 const tasks::OptimizerLocalize& task,
                                 const LocalizeRunSteps& steps);

// The run with the AI task of the engine's provider.
ApiStatus run_optimizer_localize(Engine& engine, const JobContext& ctx,
                                 const tasks::OptimizerLocalize& task);

}  // namespace vorlaquin::engine
