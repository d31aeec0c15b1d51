// The autocomplete check: for the phrases of one market, whether the store's search autocomplete
// suggests each phrase and how early (after how many typed characters, at which place). Hint lists
// are stored per typed prefix (`autocomplete_lists`) and outcomes per phrase
// (`autocomplete_signals`); both are reused while younger than the scoring tables' maximum age,
// and one call makes at most `max_requests_per_market` store requests.
//
// Blocks the job thread; phrases and prefixes are handled one after another and the database lock
// is never held across a store request.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/rules/scoring_tables.hpp"
#include "vorlaquin/storage/autocomplete.hpp"
#include "vorlaquin/storage/estimate_inputs.hpp"

namespace vorlaquin::engine {

class Engine;
class JobContext;

// The result of one call: the store's curve (none: autocomplete is off for the store and the map
// is empty) and the signal of every phrase that has one, by the phrase exactly as given.
struct AutocompleteSignals {
    std::optional<rules::AutocompleteCurve> curve;
    std::map<std::string, storage::AutocompleteSignal> signals;
};

// The input an estimate records for `phrase`: off without a curve, missing without a signal, else
// the signal's kind (with its numbers when suggested).
storage::AutocompleteInput autocomplete_input(const AutocompleteSignals& signals,
                                              const std::string& phrase);

// The prefixes whose hint lists decide a phrase: its key (words joined by single spaces,
// lower-cased), then its first 1, 2, 3, 4, 6, 8 and 11 characters (shorter than the key), each
// without trailing white space, without empty ones or repeats.
std::vector<std::string> autocomplete_candidates(std::string_view key);

// The outcome of the hint lists obtained so far (lists[0] is the key's own list); none while a
// candidate whose list is not yet obtained may still decide it.
std::optional<storage::AutocompleteSignal> evaluate_hint_lists(
    std::string_view phrase, std::string_view key, std::span<const std::string> candidates,
    std::span<const std::vector<std::string>> lists);

// The signals of `phrases` in the market; only a stop of the job (`cancelled`) fails the call.
// With `cached_only` no store request is made.
ApiResult<AutocompleteSignals> collect_autocomplete_signals(Engine& engine, const JobContext& ctx,
                                                            Store store, std::string_view country,
                                                            std::span<const std::string> phrases,
                                                            bool cached_only);

}  // namespace vorlaquin::engine
