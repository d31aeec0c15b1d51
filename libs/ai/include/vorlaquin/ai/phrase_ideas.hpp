// Reading AI answers that propose search phrases (`PhraseIdea` lists): the shared list reader of the
// optimizer's scout, the niche brainstorm and the keyword suggestions, and the scout answer's check
// (repeats and phrases measured already). Pure functions.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/ai/error.hpp"
#include "vorlaquin/ai/structured.hpp"
#include "vorlaquin/ai/task_prompts.hpp"

namespace vorlaquin::ai {

// The ideas of a JSON array, in order: each an object with string "phrase" and "reason" (other
// keys dropped) or an array of exactly two strings. The first bad element is the error: a missing
// field is named; a wrong-length array says "struct PhraseIdea with 2 elements".
Result<std::vector<PhraseIdea>, std::string> parse_phrase_ideas(const nlohmann::json& value);

// The scout answer: {"phrases": [...]} (other keys ignored) or an array holding only the list
// ("struct ScoutWire with 1 element" otherwise).
Result<std::vector<PhraseIdea>, std::string> decode_scout_answer(const nlohmann::json& value);

// `"{phrase}" was already measured`, with the phrase as written, for each idea whose normal form is
// in `measured` (normal forms).
ProblemList already_measured_problems(const std::vector<PhraseIdea>& ideas,
                                      const std::vector<std::string>& measured);

struct ScoutCheck {
    std::vector<PhraseIdea> ideas;  // all of them, unchanged
    ProblemList problems;
};

// The decoded scout answer and its problems (phrase list problems, then already measured ones); a
// decode failure is `invalid_output` "decode: {error}" (redacted, 800 characters) of `provider`.
Result<ScoutCheck, AiError> check_scout_answer(AiProviderId provider,
                                               const std::vector<std::string>& measured,
                                               const nlohmann::json& answer);

}  // namespace vorlaquin::ai
