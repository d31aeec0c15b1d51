#include "vorlaquin/engine/audit/audit_inputs.hpp"

#include <nlohmann/json.hpp>

#include "vorlaquin/ai/redact.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/base/text_scan.hpp"

namespace vorlaquin::engine {
namespace {

nlohmann::json text_or_null(const std::optional<std::string>& text) {
    return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

nlohmann::json competitor_facts_to_value(const AuditCompetitorFacts& facts) {
    return {{"releasedAt", text_or_null(facts.released_at)},
            {"updatedAt", text_or_null(facts.updated_at)},
            {"version", text_or_null(facts.version)},
            {"price", text_or_null(facts.price)}};
}

nlohmann::json audit_head_position_to_value(rules::AuditHeadPosition position) {
    switch (position) {
        case rules::AuditHeadPosition::at_start: return "at_start";
        case rules::AuditHeadPosition::later: return "late";
        case rules::AuditHeadPosition::scattered: return "scattered";
    }
    return nullptr;
}

nlohmann::json audit_ease_to_value(rules::AuditEase ease) {
    return std::string(rules::audit_wire_name(ease));
}

std::string clean_prompt_text(std::string_view text) {
    std::string spaced;
    spaced.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t c = decode_utf8(text, pos);
        append_utf8(spaced, is_control(c) ? U' ' : c);
    }
    return collapse_unicode_whitespace(spaced);
}

std::string phrase_fact_line(std::string_view label, const AuditPhraseFacts& facts) {
    std::string line(label);
    line += ": \"" + facts.phrase + "\"";
    line += " demand=" + std::to_string(facts.demand);
    line += " rank=" + (facts.rank ? std::to_string(*facts.rank) : std::string("none"));
    line += " difficulty=" +
            (facts.difficulty ? std::to_string(*facts.difficulty) : std::string("unknown"));
    line += " in_listing=";
    line += facts.in_listing ? (*facts.in_listing ? "yes" : "no") : "unknown";
    return line;
}

Result<ai::DomainOutcome<ai::AuditConclusionOut>, ai::AiError> check_conclusion_answer(
    ai::AiProviderId provider, std::string_view facts, const nlohmann::json& response) {
    auto decoded = ai::decode_audit_conclusion(response);
    if (!decoded) {
        return unexpected(ai::AiError{ai::redact("decode: " + decoded.error(), ai::kDetailChars),
                                      false, ai::AiErrorKind::invalid_output, provider});
    }
    auto problems = ai::check_audit_conclusion(*decoded, ai::extract_numbers(facts), std::nullopt);
    return ai::DomainOutcome<ai::AuditConclusionOut>{std::move(*decoded), std::move(problems)};
}

}  // namespace vorlaquin::engine
