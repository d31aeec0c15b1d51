// The listing optimizer's compose call: asks the AI for a few complete candidate listings of one
// store locale, checks the answer (option count, recommended index, each option's rules, the brand
// in every title, no two options alike), asks once for a repair of what the check finds, and keeps
// the valid options when problems remain.
//
// Blocks its thread for the whole call (`run_ai_task`'s loop: one AI slot per attempt, one retry
// after a provider failure or an empty answer, a usage limit handed to the job's pause hook).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "vorlaquin/ai/compose_check.hpp"
#include "vorlaquin/ai/error.hpp"
#include "vorlaquin/ai/pool.hpp"
#include "vorlaquin/ai/prompt_pack.hpp"
#include "vorlaquin/ai/provider.hpp"
#include "vorlaquin/ai/request.hpp"

namespace vorlaquin::ai {

// What one compose call works from.
struct ComposeInput {
    std::string locale;
    std::string country;  // two letters
    NameFieldTexts current;
    std::vector<PhraseMetric> phrase_metrics;
    std::vector<std::string> brand_terms;
    std::size_t wanted = 0;  // 0: the default of 3; at most 5
};

// The store's compose fields: "title, subtitle, keywords" or "title, short_description".
std::string compose_field_names(Store store);

// The user prompt of a compose call ("optimizer.compose.prompt" with the variables `locale`,
// `country`, `listing`, `metrics`, `brand`, `wanted` and `fields`).
std::string compose_prompt(const PromptPack& pack, Store store, const ComposeInput& input,
                           std::size_t wanted);

// The options of the answer that pass the check on their own and differ from every earlier kept
// one, with `kept` naming their answer indexes and `recommended` moved to its new position (0 when
// the recommended option was dropped).
ComposeResult keep_valid_options(Store store, const ComposeResult& answer,
                                 const std::vector<std::string>& brand_terms,
                                 const ComposeOptionCheck& per_option_check);

// The checked answer: as decoded when no problem remains, else its valid options (logged as
// "compose kept the valid options"). No valid option is an `invalid_output` error listing every
// problem.
Result<ComposeResult, AiError> compose_options(AiClient& client, AiPool& pool,
                                               const PromptPack& pack,
                                               const PromptContext& context,
                                               const ComposeInput& input,
                                               const AiCallOptions& options,
                                               const ComposeOptionCheck& per_option_check);

}  // namespace vorlaquin::ai
