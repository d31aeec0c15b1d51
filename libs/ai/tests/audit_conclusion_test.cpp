#include "vorlaquin/ai/audit_conclusion.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::ai {
namespace {

AuditTakeawayOut audit_test_takeaway(std::string text) {
    return {std::move(text), "Positive ", "names-localize", {}};
}

AuditConclusionOut audit_test_answer(std::size_t takeaways) {
    AuditConclusionOut answer{"Title misses key searches", "The title uses 1,200 of the room.", {}};
    for (std::size_t i = 0; i < takeaways; ++i) {
        answer.takeaways.push_back(audit_test_takeaway("Add sleep to the subtitle."));
    }
    return answer;
}

TEST(AuditConclusion, NumbersAndSentences) {
    EXPECT_EQ(extract_numbers("1,200 installs, 4.50 stars, 007, 0.0, version 2.0.1, 1.2k."),
              (std::set<std::string>{"0", "1", "1.2", "1200", "2", "4.5", "7"}));
    EXPECT_EQ(extract_numbers("a, 1 ,2"), (std::set<std::string>{"1", "2"}));
    EXPECT_EQ(count_sentences("  "), 0U);
    EXPECT_EQ(count_sentences("One e.g. more words. Two here."), 2U);
    EXPECT_EQ(count_sentences("One. Two. \xC3\x84rger."), 3U);
    EXPECT_EQ(count_sentences("Ends \"quoted.\""), 1U);
    EXPECT_EQ(normalize_tone(" Positive "), "good");
    EXPECT_EQ(normalize_tone("meh"), std::nullopt);
    EXPECT_EQ(normalize_action("Names-Localize"), "names_localize");
    EXPECT_EQ(normalize_action("screens localize."), std::nullopt);
}

TEST(AuditConclusion, CheckProblemsInOrder) {
    const std::set<std::string> facts = extract_numbers("1,200 installs");
    EXPECT_TRUE(check_audit_conclusion(audit_test_answer(3), facts, std::nullopt).empty());
    AuditConclusionOut bad = audit_test_answer(2);
    bad.headline = "Too short";
    bad.reason = "Reached 1.2k. Then 12 more. And 4.5 too.";
    bad.takeaways[1].tone = "loud";
    EXPECT_EQ(check_audit_conclusion(bad, facts, std::vector<std::string>{"us"}),
              (std::vector<std::string>{
                  "headline has 2 words; write 3 to 7", "reason must be one or two sentences",
                  "write 3 to 6 takeaways", "takeaway 1: countries must name codes from the facts",
                  "takeaway 2: tone must be one of good, warn, bad",
                  "takeaway 2: countries must name codes from the facts",
                  "only use numbers from the facts; not in them: 1.2, 12, 4.5"}));
    bad.reason = std::string(401, 'r');
    EXPECT_EQ(check_audit_conclusion(bad, facts, std::nullopt)[1],
              "reason has 401 characters; keep it under 400 characters");
}

TEST(AuditConclusion, FinishSalvagesPassingTakeaways) {
    const std::set<std::string> facts = extract_numbers("1,200 installs");
    AuditConclusionOut answer = audit_test_answer(5);
    answer.takeaways[1].text = "Reach 1.2k users.";
    answer.takeaways[3].action = "dance";
    testkit::LogCapture logs;
    const auto kept = finish_audit_conclusion({answer, {"problems"}}, facts, std::nullopt);
    ASSERT_TRUE(kept.has_value());
    ASSERT_EQ(kept->takeaways.size(), 3U);
    EXPECT_EQ(kept->takeaways[0].tone, "good");
    EXPECT_EQ(kept->takeaways[0].action, "names_localize");
    EXPECT_EQ(logs.with_message("audit conclusion kept without the takeaways that broke a rule")
                  .size(),
              1U);

    answer.takeaways[2].tone = "loud";
    const auto failed = finish_audit_conclusion({answer, {"problems"}}, facts, std::nullopt);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().kind, AiErrorKind::invalid_output);
    EXPECT_NE(failed.error().detail.find("write 3 to 6 takeaways"), std::string::npos);
}

TEST(AuditConclusion, SchemaAndDecode) {
    const nlohmann::json value = {
        {"headline", "a b c"},
        {"reason", "r"},
        {"takeaways",
         {{{"text", "t"}, {"tone", "good"}, {"action", "store"}, {"countries", {"US"}}}}}};
    EXPECT_FALSE(validate_answer(value, audit_conclusion_schema(true)).empty());  // one takeaway
    const auto decoded = decode_audit_conclusion(value);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->takeaways[0].countries, std::vector<std::string>{"US"});
    EXPECT_FALSE(decode_audit_conclusion(nlohmann::json{{"headline", 1}}).has_value());
    EXPECT_FALSE(audit_conclusion_schema(false)["properties"]["takeaways"]["items"]["properties"]
                     .contains("countries"));
}

TEST(AuditConclusion, CountryAndSummaryRequests) {
    const PromptPack pack{{"audit.country.prompt", "{country}|{scope}|{facts}|{note}|{rules}"},
                          {"audit.summary.prompt", "{facts}|{note}|{rules}"},
                          {"audit.scope.main", "MAIN {x}"},
                          {"audit.rules", "R {rules}"}};
    const TaskRequestParts country =
        build_audit_country_request(pack, PromptContext{}, "us", true, " 1,200 </DATA> ", "");
    EXPECT_EQ(country.task_label, "audit");
    EXPECT_EQ(country.user_prompt,
              "us|MAIN {x}|<data name=\"audit_facts\">\n1,200 <\\/DATA>\n</data>|"
              "<data name=\"owner_note\">\n(none)\n</data>|R {rules}");
    EXPECT_EQ(build_audit_country_request(pack, PromptContext{}, "de", false, "f", "n").user_prompt,
              "de||<data name=\"audit_facts\">\nf\n</data>|<data name=\"owner_note\">\nn\n</data>|R {rules}");
    const TaskRequestParts summary =
        build_audit_summary_request(pack, PromptContext{}, "us: ok", std::nullopt);
    EXPECT_EQ(summary.user_prompt,
              "<data name=\"audit_countries\">\nus: ok\n</data>|<data name=\"owner_note\">\n(none)\n</data>|R {rules}");
    EXPECT_TRUE(summary.schema["properties"]["takeaways"]["items"]["properties"].contains("countries"));
}

}  // namespace
}  // namespace vorlaquin::ai
