// Keyword localization with AI, one batch at a time: the request that asks for a phrase for every
// keyword in every market of a batch (repaired once, gaps kept with a readable reason) and the
// batch runner that survives slow answers by asking again in two halves and turns failures that
// concern only this batch into per-pair failures so that the other batches go on.
//
// Both block their thread for the AI calls they make (pool slot, repair, retry and the job's
// usage-limit pause included); nothing is stored. Failures are `AiError`s.
#pragma once

#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/ai/answers.hpp"
#include "vorlaquin/ai/localize_batches.hpp"
#include "vorlaquin/ai/pool.hpp"
#include "vorlaquin/ai/prompt_pack.hpp"
#include "vorlaquin/ai/provider.hpp"
#include "vorlaquin/ai/request.hpp"
#include "vorlaquin/ai/structured.hpp"

namespace vorlaquin::ai {

// The answer's items: {"items": [...]} (other keys ignored) or an array holding only the list;
// each item an object with string "keyword", "country" and "phrase", or an array of those three.
Result<std::vector<LocalizeWireItem>, std::string> decode_localize_items(
    const nlohmann::json& value);

// `missing a phrase for keyword "{phrase}" in market "{country}"` for each pair of the batch,
// phrase by phrase, that no item covers (`find_localized_item`).
ProblemList localize_answer_problems(const KeywordLocalizeBatch& batch,
                                     const std::vector<LocalizeWireItem>& items);

// What the localization requests of one run share.
struct LocalizeTask {
    AiClient& client;
    AiPool& pool;
    const PromptPack& prompts;
    const PromptContext& context;
    const AiCallOptions& options;
};

// One exchange for the whole batch (`localize.keywords.role` / `.prompt`). Rows hold the batch's
// phrase, the market's country and the normalized answer phrase; a pair still missing after the
// repair is a failure "{provider} left them out of its answer, even after asking it to fix it."
// naming the provider current at the end. Both lists run phrase by phrase, markets within.
Result<LocalizeBatchResult, AiError> request_keyword_localization(const LocalizeTask& task,
                                                                  const KeywordLocalizeBatch& batch);

// Asks for one batch or part of one.
using LocalizeRequest =
    std::function<Result<LocalizeBatchResult, AiError>(const KeywordLocalizeBatch&)>;

// The halves a timed-out batch is asked again in: split by markets when it has two or more
// (first floor(n / 2)), else by phrases, else the batch once more.
std::vector<KeywordLocalizeBatch> split_localize_batch(const KeywordLocalizeBatch& batch);

// The batch through `request`: a time-out asks again in halves (one after the other, the job's stop
// looked at before each); a failure of this batch alone (time-out of a half, unusable or empty
// answer, model unavailable, outdated program, provider error) becomes one failure per pair; any
// other error (not installed, not signed in, out of usage, cancelled) is given back unchanged.
Result<LocalizeBatchResult, AiError> localize_keywords_batch_with(const KeywordLocalizeBatch& batch,
                                                                  std::stop_token cancel,
                                                                  const LocalizeRequest& request);

// The above with `request_keyword_localization`.
Result<LocalizeBatchResult, AiError> localize_keywords_batch(const LocalizeTask& task,
                                                             const KeywordLocalizeBatch& batch);

}  // namespace vorlaquin::ai
