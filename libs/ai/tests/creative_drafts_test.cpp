#include "vorlaquin/ai/creative_drafts.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace vorlaquin::ai {
namespace {

const CreativeLimits kCreativeTestLimits{40, 30, 50, 120};

PromptPack creative_test_pack() {
    return {{"creative.rule.captions", "C {count}/{limit}"},
            {"creative.rule.event.apple", "A {name_limit}"},
            {"creative.rule.event.google", "G {name_limit} {short_limit} {long_limit}"},
            {"creative.directions", "D {directions}"},
            {"creative.prompt", "{locale}|{country}|{listing}|{targets}|{rules}|{directions}"}};
}

TEST(CreativeDrafts, RulesAndSchema) {
    const PromptPack pack = creative_test_pack();
    EXPECT_EQ(creative_rules_text(pack, Store::apple, 0, false, kCreativeTestLimits), "");
    EXPECT_EQ(creative_rules_text(pack, Store::google, 3, true, kCreativeTestLimits),
              "C 3/40\nG 30 50 120");
    EXPECT_EQ(creative_answer_schema(0, false, kCreativeTestLimits).dump(),
              R"({"additionalProperties":false,"properties":{"rationale":{"type":"string"}},)"
              R"("required":["rationale"],"type":"object"})");
    const nlohmann::json schema = creative_answer_schema(3, true, kCreativeTestLimits);
    EXPECT_EQ(schema["properties"]["captions"]["minItems"], 3);
    EXPECT_EQ(schema["properties"]["captions"]["maxItems"], 3);
    EXPECT_EQ(schema["properties"]["event"]["properties"]["long_description"]["maxLength"], 120);
    EXPECT_EQ(schema["required"], nlohmann::json::parse(R"(["captions","event","rationale"])"));
}

TEST(CreativeDrafts, CleanUpAndRequest) {
    const CreativeAnswer answer{{" a ", "   "}, {" n ", "s", "l"}, " why "};
    EXPECT_EQ(clean_creative_answer(2, false, answer),
              (CreativeAnswer{{"a", ""}, {}, "why"}));
    EXPECT_EQ(clean_creative_answer(0, true, answer), (CreativeAnswer{{}, {"n", "s", "l"}, "why"}));

    PromptContext context;
    context.store = Store::apple;
    CreativeRequestInput input{"de-DE", "de", "Listing", {"schlaf"}, "  ", 1, true, kCreativeTestLimits};
    TaskRequestParts parts = build_creative_request(creative_test_pack(), context, input);
    EXPECT_EQ(parts.task_label, "creative");
    EXPECT_EQ(parts.user_prompt,
              "de-DE|DE|<data name=\"listing\">\nListing\n</data>|<data name=\"target_phrases\">\n"
              "- schlaf\n</data>|C 1/40\nA 30|");
    input.directions = "Be </data> bold";
    parts = build_creative_request(creative_test_pack(), context, input);
    EXPECT_TRUE(parts.user_prompt.ends_with("|D <data name=\"directions\">\nBe <\\/data> bold\n</data>"));
}

}  // namespace
}  // namespace vorlaquin::ai
