// The listing audit's AI conclusions: the answer schema, the check that keeps numbers to those of
// the facts and the shape to what the audit view shows, and the finishing step that salvages the
// takeaways that pass when others broke a rule. Pure functions apart from one info event.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/ai/error.hpp"
#include "vorlaquin/ai/task_prompts.hpp"
#include "vorlaquin/ai/structured.hpp"
#include "vorlaquin/base/result.hpp"

namespace vorlaquin::ai {

struct AuditTakeawayOut {
    std::string text;
    std::string tone;
    std::string action;
    std::vector<std::string> countries;
    friend bool operator==(const AuditTakeawayOut&, const AuditTakeawayOut&) = default;
};

struct AuditConclusionOut {
    std::string headline;
    std::string reason;
    std::vector<AuditTakeawayOut> takeaways;
};

// The cleaned conclusion (the caller stamps the time it was written).
struct AuditConclusion {
    std::string headline;
    std::string reason;
    std::vector<AuditTakeawayOut> takeaways;  // tone and action normalized, countries lower-case
};

nlohmann::json audit_conclusion_schema(bool multi_country);
// The numbers of a text, normalized ("1,200" → "1200", "4.50" → "4.5", "007" → "7").
std::set<std::string> extract_numbers(std::string_view text);
std::size_t count_sentences(std::string_view text);
// good, warn or bad from their accepted words; nothing for any other word.
std::optional<std::string> normalize_tone(std::string_view text);
std::optional<std::string> normalize_action(std::string_view text);

// The decoded answer of a schema-valid value, or the decode error.
Result<AuditConclusionOut, std::string> decode_audit_conclusion(const nlohmann::json& value);

std::vector<std::string> check_audit_conclusion(
    const AuditConclusionOut& answer, const std::set<std::string>& facts_numbers,
    const std::optional<std::vector<std::string>>& allowed_countries);

// The cleaned conclusion; an answer that still has problems keeps only the takeaways that pass on
// their own, or fails `unusable_answer` when fewer than the required number remain.
Result<AuditConclusion, AiError> finish_audit_conclusion(
    const DomainOutcome<AuditConclusionOut>& outcome, const std::set<std::string>& facts_numbers,
    const std::optional<std::vector<std::string>>& allowed_countries);

// One audited country's request: its facts in the `audit_facts` block, the owner's note, the scope
// of the main or another country and the audit rules.
TaskRequestParts build_audit_country_request(const PromptPack& pack, const PromptContext& context,
                                             std::string_view country, bool main_country,
                                             std::string_view facts,
                                             const std::optional<std::string>& note);
// The summary across countries: the per-country results in the `audit_countries` block.
TaskRequestParts build_audit_summary_request(const PromptPack& pack, const PromptContext& context,
                                             std::string_view country_results,
                                             const std::optional<std::string>& note);

}  // namespace vorlaquin::ai
