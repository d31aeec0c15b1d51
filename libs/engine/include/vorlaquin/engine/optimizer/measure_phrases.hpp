// Phrase measurement: turns candidate search phrases of one market into measured phrases for a
// project. Each phrase is searched once (stored as today's snapshot), the market's density and the
// phrases' autocomplete signals are worked out, and each snapshot gets its volume and difficulty
// estimate written onto it; the record adds the phrase's current popularity and the project's rank.
//
// Blocks the job thread; searches go one after another in phrase order and the database lock is
// taken for one popularity read or one estimate write at a time, never across a store request.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/optimizer/records.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {

class Engine;
class JobContext;

// One record per phrase, in input order, each keeping its phrase's text. A search that fails with
// `rate_limited` or `cancelled` ends the call with that error; any other failed search is logged
// and leaves its phrase with only its popularity. Density, own apps, autocomplete and storage
// failures end the call; what was stored before a failure stays. `stored_only_density` forbids the
// density's own reference searches.
ApiResult<std::vector<PhraseMetric>> measure_phrases(Engine& engine, const JobContext& ctx,
                                                     const storage::ProjectRow& project,
                                                     std::string_view country,
                                                     std::span<const std::string> phrases,
                                                     bool stored_only_density);

// `first` whole, then each metric of `second` whose phrase (exact text) is not in the result yet.
std::vector<PhraseMetric> append_new_metrics(std::vector<PhraseMetric> first,
                                             const std::vector<PhraseMetric>& second);

// The stored list with fresh measurements laid over it: a stored phrase takes its first fresh
// metric that has both volume and difficulty; such complete fresh phrases not stored yet follow.
// Incomplete fresh metrics never enter.
std::vector<PhraseMetric> merge_measured_phrases(const std::vector<PhraseMetric>& stored,
                                                 const std::vector<PhraseMetric>& fresh);

// `first` whole, then each text of `second` that `first` does not hold (exact text).
std::vector<std::string> union_phrases(std::vector<std::string> first,
                                       const std::vector<std::string>& second);

}  // namespace vorlaquin::engine
