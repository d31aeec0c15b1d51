// AI keyword ideas: new search phrases for a project from its listing in the main market and the
// keywords it tracks, checked (no repeats, nothing tracked already) with one repair round, and
// saved as AI keywords (ideas; the listing's own phrases only when asked).
//
// Runs inside a job and blocks its thread; the database lock is held only inside the reads and
// the insert, never across an AI call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/ai/structured.hpp"
#include "vorlaquin/ai/task_prompts.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/job_ctx.hpp"
#include "vorlaquin/engine/wire/command_words.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {

// Ideas when a command names no count.
inline constexpr std::uint32_t kDefaultIdeaCount = 15;

// The answer: new phrases, and phrases taken from the listing itself.
struct KeywordSuggestions {
    std::vector<ai::PhraseIdea> ideas;
    std::vector<ai::PhraseIdea> from_listing;
};

// {"ideas": [...], "from_listing": [...]} (other keys ignored); errors name the field, or
// "struct KeywordSuggestions" for a value that is no object.
Result<KeywordSuggestions, std::string> decode_keyword_suggestions(const nlohmann::json& value);

// `check_phrase_list` over the listing's phrases then the ideas, then `ideas: "{idea}" is already
// tracked` (as written) for each idea whose normal form is in `tracked` (normal forms).
ai::ProblemList keyword_suggestion_problems(const KeywordSuggestions& answer,
                                            const std::vector<std::string>& tracked);

// The ids of the keywords added, in order. Errors: the preparation's, the main market's ("unknown
// market"), the reads', the AI call's (`cancelled` "stopped" for a stopped job; `ai_error` with the
// sentence otherwise), the insert's.
ApiResult<std::vector<std::int64_t>> suggest_listing_keywords(
    const JobContext& ctx, const storage::ProjectRow& project, const std::optional<std::string>& hint,
    std::uint32_t count, std::optional<AiProviderId> provider, bool save_listing_phrases);

// The `suggest` job: "Asking AI for ideas", the ideas, then their localization.
ApiStatus run_suggest_job(const JobContext& ctx, std::int64_t project_id,
                          std::optional<std::uint32_t> count, std::optional<std::string> hint);

}  // namespace vorlaquin::engine
