// The requests of the keyword and listing-localization AI tasks: system prompt, user prompt and
// answer schema built from the prompt pack, every untrusted text inside a data block. Pure
// functions; the task runners send the parts with `run_ai_task`.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "vorlaquin/ai/localize_batches.hpp"
#include "vorlaquin/ai/prompt_pack.hpp"

namespace vorlaquin::ai {

// The four parts of one task's request.
struct TaskRequestParts {
    std::string task_label;
    std::string system_prompt;
    std::string user_prompt;
    nlohmann::json schema;
};

// `keywords.market.english` with `country` (upper-cased) for an English-searching market, else
// `keywords.market.local` with `country` and `language`.
std::string market_prompt_line(const PromptPack& pack, const MarketSearch& market);

// One proposed phrase and why.
struct PhraseIdea {
    std::string phrase;
    std::string reason;
    friend bool operator==(const PhraseIdea&, const PhraseIdea&) = default;
};

// {"phrase": string ≤ 60, "reason": string}, both required.
nlohmann::json phrase_idea_schema();
// Every phrase through `normalize_phrase`; reasons and order unchanged.
std::vector<PhraseIdea> normalize_phrase_ideas(std::vector<PhraseIdea> ideas);

// The niche brainstorm of an app idea (its first 4000 characters in the `app_idea` block).
TaskRequestParts build_niche_brainstorm_request(const PromptPack& pack,
                                                const PromptContext& context,
                                                const MarketSearch& market,
                                                std::string_view app_idea);

// Ideas from the current listing: its name fields, its description (first 4000 characters) and
// the tracked keywords; `wanted` raised to 5 and capped at 40.
TaskRequestParts build_listing_ideas_request(const PromptPack& pack, const PromptContext& context,
                                             const MarketSearch& market,
                                             const NameFieldTexts& listing,
                                             const std::optional<std::string>& description,
                                             const std::vector<std::string>& tracked,
                                             std::size_t wanted);

// One keyword-localization batch: its phrases in the `keywords` block and one market label per
// market; the answer lists (keyword, country, phrase) items.
TaskRequestParts build_localize_keywords_request(const PromptPack& pack,
                                                 const PromptContext& context,
                                                 const KeywordLocalizeBatch& batch);

// One locale's listing to write from the main listing and the local phrases picked for it.
struct LocalizeWriteInput {
    std::string source_locale;
    std::string target_locale;
    std::string country;
    std::string language;
    NameFieldTexts main_listing;
    std::vector<std::pair<std::string, std::string>> winners;  // (source phrase, local phrase)
    std::vector<std::string> brand_terms;
};

TaskRequestParts build_localize_write_request(const PromptPack& pack, const PromptContext& context,
                                              const LocalizeWriteInput& input);

}  // namespace vorlaquin::ai
