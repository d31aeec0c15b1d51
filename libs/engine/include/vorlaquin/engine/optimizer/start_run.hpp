// The optimizer's options runs: the start run begins the optimizer afresh for one listing locale
// (measures the tracked phrases of its market, asks the AI to scout new ones, measures those,
// stores them with the app's strength and the winnability model, then composes three options);
// the more-options run measures the stored and tracked phrases again and composes more options.
//
// Both block the job thread; the database lock is taken per step, never across a measurement or
// an AI call. Their outcome is written back to the document by the job body around them.
#pragma once

#include <string>
#include <vector>

#include "vorlaquin/ai/prompt_pack.hpp"
#include "vorlaquin/ai/request.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/job_task.hpp"
#include "vorlaquin/engine/optimizer/records.hpp"

namespace vorlaquin::engine {

class JobContext;

// Tracked phrases measured at most, and scout ideas asked for.
inline constexpr std::size_t kStartTrackedPhrases = 30;
inline constexpr std::size_t kScoutIdeas = 15;

struct ScoutInput {
    std::string locale;
    std::string country;  // lower-case
    ai::NameFieldTexts listing;
    std::vector<PhraseMetric> measured;
};

// The scout request: `optimizer.scout.role` under the app context, `optimizer.scout.prompt` with
// `locale`, `country` (upper-cased), `listing`, `measured` and `max`, and the ideas schema.
ai::AiRequest build_scout_request(const ai::PromptPack& pack, const ai::PromptContext& context,
                                  Store store, const ScoutInput& input,
                                  const ai::AiCallOptions& options);

// The start run; progress 0 "Measuring tracked phrases", 1 "Scouting new phrases", 2 "Composing
// options", 3 of 3.
ApiStatus run_optimizer_start(const JobContext& ctx, const tasks::OptimizerStart& task);

// The more-options run: "Measuring phrases", then `count` more options.
ApiStatus run_optimizer_more(const JobContext& ctx, const tasks::OptimizerMore& task);

}  // namespace vorlaquin::engine
