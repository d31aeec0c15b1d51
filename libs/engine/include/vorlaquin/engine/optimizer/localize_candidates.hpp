// The AI's local candidate phrases for the core phrases of the chosen listing, one answer per
// target locale: the answer's records and schema, its lenient decoding and the problems that drive
// its one repair; and the summary of the locales a localization could not write. Pure functions.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/ai/error.hpp"
#include "vorlaquin/ai/provider_id.hpp"
#include "vorlaquin/engine/optimizer/records.hpp"

namespace vorlaquin::engine {

struct CandidateSet {
    std::string source;  // the core phrase as the AI wrote it
    std::vector<std::string> candidates;

    bool operator==(const CandidateSet&) const = default;
};

struct CheckedCandidates {
    std::vector<CandidateSet> sets;
    std::vector<std::string> problems;
};

// {"sets": 1..4 of {"source": string, "candidates": 2..3 strings of at most 60 characters}}.
nlohmann::json candidates_answer_schema();

// "no candidate set for core phrase \"{}\"" per core phrase no set answers, then "candidates for
// \"{}\" repeat each other" once per set whose candidates repeat (compared in normal form).
std::vector<std::string> candidate_set_problems(const std::vector<std::string>& core_phrases,
                                                const std::vector<CandidateSet>& sets);

// {"sets": [...]} (other keys ignored) or an array holding only the sets; each set an object or a
// [source, candidates] pair. A decode failure is `invalid_output` "decode: {error}" of `provider`.
Result<CheckedCandidates, ai::AiError> decode_candidates_answer(
    ai::AiProviderId provider, const std::vector<std::string>& core_phrases,
    const nlohmann::json& answer);

// "{n} of {total} languages could not be written: {locale} ({reason}); ..." or none.
std::optional<std::string> locale_failure_summary(const std::vector<LocaleFailure>& failures,
                                                  std::size_t total);

}  // namespace vorlaquin::engine
