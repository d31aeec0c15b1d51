#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "vorlaquin/engine/audit/audit_inputs.hpp"

namespace vorlaquin::engine {
namespace {

TEST(AuditInputs, WireValuesOfFactsPositionAndEase) {
    EXPECT_EQ(competitor_facts_to_value({.version = "2.1"}),
              nlohmann::json::parse(
                  R"({"releasedAt": null, "updatedAt": null, "version": "2.1", "price": null})"));
    const rules::AuditHeadPosition positions[] = {rules::AuditHeadPosition::at_start,
                                                  rules::AuditHeadPosition::later,
                                                  rules::AuditHeadPosition::scattered};
    const char* position_names[] = {"at_start", "late", "scattered"};
    const rules::AuditEase eases[] = {rules::AuditEase::easy, rules::AuditEase::passable,
                                      rules::AuditEase::hard};
    const char* ease_names[] = {"easy", "passable", "hard"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(audit_head_position_to_value(positions[i]), position_names[i]);
        EXPECT_EQ(audit_ease_to_value(eases[i]), ease_names[i]);
    }
}

TEST(AuditInputs, PromptTextLosesControlsAndExtraWhiteSpace) {
    EXPECT_EQ(clean_prompt_text("one\t\n\u0085  two"), "one two");
    EXPECT_EQ(clean_prompt_text("\x01" "a\x7f" "b "), "a b");
    EXPECT_EQ(clean_prompt_text(""), "");
    EXPECT_EQ(clean_prompt_text(" \t\n "), "");
}

TEST(AuditInputs, PhraseFactLines) {
    AuditPhraseFacts facts{"photo editor", std::nullopt, 48, true, 62};
    EXPECT_EQ(phrase_fact_line("top10", facts),
              "top10: \"photo editor\" demand=62 rank=none difficulty=48 in_listing=yes");
    facts.rank = 7;
    facts.difficulty.reset();
    facts.in_listing.reset();
    EXPECT_EQ(phrase_fact_line("gap", facts),
              "gap: \"photo editor\" demand=62 rank=7 difficulty=unknown in_listing=unknown");
}

TEST(AuditInputs, AConclusionThatDoesNotDecodeIsAnUnusableAnswer) {
    const auto got = check_conclusion_answer(ai::AiProviderId::codex, "facts 12",
                                             nlohmann::json::parse(R"({"headline": 5})"));
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().kind, ai::AiErrorKind::invalid_output);
    EXPECT_EQ(got.error().provider, ai::AiProviderId::codex);
    EXPECT_FALSE(got.error().default_model);
    EXPECT_EQ(got.error().detail.rfind("decode: ", 0), 0U);
    EXPECT_LE(got.error().detail.size(), 800U * 4);
}

}  // namespace
}  // namespace vorlaquin::engine
