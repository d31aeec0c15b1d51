// Small pieces of the listing audit that sit beside the app facts: the JSON forms of the stored
// competitor facts, the head phrase's position and the competition's ease, and the texts of the
// audit's AI step (listing text cleaned for a prompt, one fact line per phrase, the check of one
// AI conclusion). Pure functions; none fails but the conclusion check's decoding.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/ai/audit_conclusion.hpp"
#include "vorlaquin/ai/error.hpp"
#include "vorlaquin/ai/structured.hpp"
#include "vorlaquin/rules/audit_scoring.hpp"

namespace vorlaquin::engine {

// The store facts kept for one audit competitor; RFC 3339 times, texts as the store gives them.
struct AuditCompetitorFacts {
    std::optional<std::string> released_at;
    std::optional<std::string> updated_at;
    std::optional<std::string> version;
    std::optional<std::string> price;
};

// {"releasedAt", "updatedAt", "version", "price"}, absent values as null.
nlohmann::json competitor_facts_to_value(const AuditCompetitorFacts& facts);
// "at_start", "late", "scattered".
nlohmann::json audit_head_position_to_value(rules::AuditHeadPosition position);
// "easy", "passable", "hard".
nlohmann::json audit_ease_to_value(rules::AuditEase ease);

// C0 and C1 control characters become spaces, then runs of white space one space, ends trimmed.
std::string clean_prompt_text(std::string_view text);

// One phrase as the audit's facts show it.
struct AuditPhraseFacts {
    std::string phrase;
    std::optional<std::uint32_t> rank;
    std::optional<std::uint8_t> difficulty;
    std::optional<bool> in_listing;
    std::uint8_t demand = 0;
};

// `{label}: "{phrase}" demand={n} rank={n|none} difficulty={n|unknown} in_listing={yes|no|unknown}`.
std::string phrase_fact_line(std::string_view label, const AuditPhraseFacts& facts);

// The decoded conclusion with the problems of the audit's check against the facts given to the
// model; a response that does not decode is `invalid_output` "decode: {error}" (redacted, 800
// characters) of `provider`.
Result<ai::DomainOutcome<ai::AuditConclusionOut>, ai::AiError> check_conclusion_answer(
    ai::AiProviderId provider, std::string_view facts, const nlohmann::json& response);

}  // namespace vorlaquin::engine
