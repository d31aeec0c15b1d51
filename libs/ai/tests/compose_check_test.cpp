#include "vorlaquin/ai/compose_check.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "vorlaquin/ai/structured.hpp"

namespace vorlaquin::ai {
namespace {

ComposeOption compose_test_option(std::string title, std::string subtitle,
                                  std::string short_description = "") {
    ComposeOption option;
    option.draft = {std::move(title), std::move(subtitle), "kw", std::move(short_description)};
    option.target_phrases = {"sleep"};
    return option;
}

TEST(ComposeCheck, PhraseMetricLines) {
    EXPECT_EQ(format_phrase_metrics({}), "(none)");
    EXPECT_EQ(format_phrase_metrics({{"sleep sounds", std::nullopt, 41, std::nullopt, 37},
                                     {"white noise", 12, 0, 100, std::nullopt}}),
              "- sleep sounds | volume 41 | difficulty ?, popularity 37 | rank unranked\n"
              "- white noise | volume 0 | difficulty 100 | rank 12");
}

TEST(ComposeCheck, CountBrandRulesAndDuplicatesInOrder) {
    ComposeAnswer answer;
    answer.options = {compose_test_option("nimbo: Sleep & Focus", "Calm"),
                      compose_test_option("Sleep & Focus", "Calm"),
                      compose_test_option("  NIMBO:  sleep & focus", "calm ")};
    answer.recommended = 1;
    const ComposeOptionCheck rule = [](Store, const ComposeOption& option) {
        return option.draft.subtitle == "Calm" ? std::vector<std::string>{"subtitle is too plain"}
                                               : std::vector<std::string>{};
    };
    // Two of three options asked for: the count problem first, then both options are checked.
    ComposeAnswer two = answer;
    two.options.pop_back();
    EXPECT_EQ(check_compose_options(Store::apple, two, 3, {"Nimbo"}, rule),
              (std::vector<std::string>{"expected exactly 3 options, got 2",
                                        "option 1: subtitle is too plain",
                                        "option 2: subtitle is too plain",
                                        "option 2: title must keep the brand \"Nimbo\""}));
    // Options equal by letter case and spacing are identical.
    EXPECT_EQ(check_compose_options(Store::apple, answer, 3, {"Nimbo", ""}, nullptr),
              (std::vector<std::string>{"option 2: title must keep the brand \"Nimbo\"",
                                        "option 3 is identical to an earlier option"}));
}

TEST(ComposeCheck, GooglePlayIgnoresSubtitleAndEmptyAnswerStopsEarly) {
    ComposeAnswer answer;
    answer.options = {compose_test_option("Nimbo", "one", "Short"),
                      compose_test_option("Nimbo", "two", "short")};
    answer.recommended = 2;
    EXPECT_EQ(check_compose_options(Store::google, answer, 2, {}, nullptr),
              (std::vector<std::string>{"recommended index 2 does not point to an option",
                                        "option 2 is identical to an earlier option"}));
    EXPECT_TRUE(check_compose_options(Store::apple, answer, 2, {}, nullptr).size() == 1);
    EXPECT_EQ(check_compose_options(Store::apple, ComposeAnswer{}, 3, {"Nimbo"}, nullptr),
              (std::vector<std::string>{"expected exactly 3 options, got 0",
                                        "recommended index 0 does not point to an option"}));
}

TEST(ComposeCheck, SchemaAcceptsAParsedAnswer) {
    EXPECT_EQ(compose_wanted_count(std::nullopt), 3U);
    EXPECT_EQ(compose_wanted_count(9), 5U);
    const nlohmann::json value = nlohmann::json::parse(R"({
        "options": [{"draft": {"title": "Nimbo", "short_description": "Sleep"},
                     "target_phrases": ["sleep"], "summary": "s"}],
        "recommended": 0, "rationale": "r"})");
    EXPECT_TRUE(validate_answer(value, compose_answer_schema(Store::google, 1)).empty());
    EXPECT_FALSE(validate_answer(value, compose_answer_schema(Store::google, 2)).empty());
    const ComposeAnswer parsed = parse_compose_answer(value);
    ASSERT_EQ(parsed.options.size(), 1U);
    EXPECT_EQ(parsed.options[0].draft.short_description, "Sleep");
    EXPECT_EQ(parsed.rationale, "r");
}

}  // namespace
}  // namespace vorlaquin::ai
