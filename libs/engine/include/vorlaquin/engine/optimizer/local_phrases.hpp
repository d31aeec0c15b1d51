// Choosing one local phrase per core phrase for a target locale: the AI's candidates are measured
// in the target market and scored by volume, difficulty, the app's rank and its chance to win
// them; a candidate that merely repeats the core phrase in a non-English locale counts less, and
// on Google Play it gives way to a real local phrase.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/optimizer/localize_candidates.hpp"
#include "vorlaquin/engine/optimizer/records.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {

class JobContext;

// 1.3 for ranks 1-10, 1.1 for 11-30, 1.0 beyond or without a rank.
double local_rank_factor(std::optional<std::uint32_t> rank);

struct LocalPhraseScoring {
    Store store = Store::apple;
    std::string locale;                    // the target locale
    std::optional<double> strength;        // unknown: no winnability
    std::optional<rules::WinnabilityTables> tables;
};

struct LocalPhraseChoice {
    std::vector<std::pair<std::string, std::string>> picks;  // (core phrase as given, local phrase)
    std::vector<LocaleCandidates> candidates;                // one per set
    std::vector<std::string> phrases;                        // for the localization context
};

// Scores the sets (don't-target candidates already dropped) against the measured metrics of the
// candidates' union.
LocalPhraseChoice pick_local_phrases(const std::vector<CandidateSet>& sets,
                                     const std::vector<std::string>& union_phrases,
                                     const std::vector<PhraseMetric>& measured,
                                     const LocalPhraseScoring& scoring);

// The whole step: drops don't-target candidates, measures the union in `country`, works out the
// app's strength there from its rating history of the last 60 days and picks. Only the
// measurement fails the step.
ApiResult<LocalPhraseChoice> choose_local_phrases(const JobContext& ctx,
                                                  const storage::ProjectRow& project,
                                                  const std::string& locale,
                                                  const std::string& country,
                                                  std::vector<CandidateSet> sets,
                                                  const std::vector<std::string>& avoided,
                                                  bool stored_only_density);

}  // namespace vorlaquin::engine
