// The listing optimizer's compose task as far as the AI layer goes: how each search phrase
// performs as prompt lines, the answer schema, and the check the composed options must pass (its
// problem texts go back to the model in the repair round). Pure functions.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/ai/prompt_pack.hpp"
#include "vorlaquin/base/result.hpp"
#include "vorlaquin/base/store.hpp"

namespace vorlaquin::ai {

struct PhraseMetric {
    std::string phrase;
    std::optional<std::int64_t> rank;
    std::optional<std::uint8_t> volume;
    std::optional<std::uint8_t> difficulty;
    std::optional<std::uint8_t> popularity;
};

// "- {phrase} | volume {v} | difficulty {d}[, popularity {p}] | rank {r}" lines ("?" for an unknown
// figure, "unranked" without a rank); "(none)" for no metrics.
std::string format_phrase_metrics(const std::vector<PhraseMetric>& metrics);

struct ComposeOption {
    NameFieldTexts draft;
    std::vector<std::string> target_phrases;
    std::string summary;
};

struct ComposeAnswer {
    std::vector<ComposeOption> options;
    std::int64_t recommended = 0;
    std::string rationale;
    // When options were dropped: the answer index of the option now at each position.
    std::vector<std::size_t> kept;
};
using ComposeResult = ComposeAnswer;

// Options asked for: the wanted count capped at 5, 3 when none (or 0) is given.
std::size_t compose_wanted_count(std::optional<std::size_t> wanted);

// {"options": exactly `wanted` {draft, target_phrases (1-20 strings of ≤ 60), summary},
//  "recommended": 0..wanted-1, "rationale": string}
nlohmann::json compose_answer_schema(Store store, std::size_t wanted);

// The answer of a schema-valid JSON value (fields the store lacks stay empty).
ComposeAnswer parse_compose_answer(const nlohmann::json& value);

// The strict decoding of a compose answer: an object of `options`, `recommended` (an unsigned
// integer), `rationale` and the optional `kept`, or an array of them in that order; each option
// an object (or array) of `draft`, `target_phrases` and `summary`, all required.
Result<ComposeAnswer, std::string> decode_compose_answer(const nlohmann::json& value);

// The store's compose fields of a draft in normal form, joined with "|": two drafts with equal
// keys are the same option.
std::string compose_option_key(Store store, const NameFieldTexts& draft);

// The caller's rule check of one option.
using ComposeOptionCheck =
    std::function<std::vector<std::string>(Store store, const ComposeOption& option)>;

// The problems of a compose answer, in order: the option count, the recommended index (stops here
// without options), each option's rule problems and lost brand terms, then options identical to an
// earlier one in the store's fields (compared in normal form).
std::vector<std::string> check_compose_options(Store store, const ComposeAnswer& answer,
                                               std::size_t expected_count,
                                               const std::vector<std::string>& brand_terms,
                                               const ComposeOptionCheck& per_option_check);

}  // namespace vorlaquin::ai
