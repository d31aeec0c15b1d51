#include "vorlaquin/ai/phrase_ideas.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace vorlaquin::ai {
namespace {

using nlohmann::json;
using Ideas = std::vector<PhraseIdea>;

TEST(PhraseIdeas, ListsReadObjectsAndPairsOrFailNamingWhatIsWrong) {
    struct Case {
        const char* name;
        json value;
        std::optional<Ideas> ideas;
        std::string error_part;
    };
    const Case cases[] = {
        {"objects, extra keys dropped",
         json::array({{{"phrase", "Photo Edit"}, {"reason", "big"}, {"score", 3}}}),
         Ideas{{"Photo Edit", "big"}}, ""},
        {"pairs", json::parse(R"([["a", "b"], {"phrase": "c", "reason": "d"}])"),
         Ideas{{"a", "b"}, {"c", "d"}}, ""},
        {"empty", json::array(), Ideas{}, ""},
        {"three values", json::parse(R"([["a", "b", "c"]])"), std::nullopt,
         "struct PhraseIdea with 2 elements"},
        {"no reason", json::parse(R"([{"phrase": "a"}])"), std::nullopt, "reason"},
        {"number phrase", json::parse(R"([{"phrase": 1, "reason": "x"}])"), std::nullopt, "phrase"},
        {"not a list", json::object(), std::nullopt, "invalid type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = parse_phrase_ideas(c.value);
        if (c.ideas) {
            ASSERT_TRUE(got) << got.error();
            EXPECT_EQ(*got, *c.ideas);
        } else {
            ASSERT_FALSE(got);
            EXPECT_NE(got.error().find(c.error_part), std::string::npos) << got.error();
        }
    }
}

TEST(PhraseIdeas, ScoutAnswerGivesEveryIdeaWithRepeatsAndMeasuredPhrasesAsProblems) {
    const json answer = json::parse(R"({"phrases": [
        {"phrase": "Photo Editor", "reason": "r1"},
        {"phrase": "photo   editor", "reason": "r2"},
        {"phrase": "  Collage MAKER ", "reason": "r3"}], "note": "ignored"})");
    const auto check = check_scout_answer(AiProviderId::codex, {"collage maker"}, answer);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->ideas.size(), 3U);
    EXPECT_EQ(check->ideas[2].phrase, "  Collage MAKER ");
    EXPECT_EQ(check->problems,
              (ProblemList{"phrases: \"photo editor\" appears more than once",
                           "\"  Collage MAKER \" was already measured"}));

    const auto empty = check_scout_answer(AiProviderId::codex, {}, json::parse(R"({"phrases": []})"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->ideas.empty());
    EXPECT_TRUE(empty->problems.empty());

    const auto as_array = check_scout_answer(AiProviderId::codex, {}, json::parse(R"([[["a","b"]]])"));
    ASSERT_TRUE(as_array);
    EXPECT_EQ(as_array->ideas, (Ideas{{"a", "b"}}));
}

TEST(PhraseIdeas, AnUndecodableScoutAnswerIsAnUnusableAnswerOfItsProvider) {
    for (const char* text : {R"({"ideas": []})", R"([[], []])"}) {
        const auto check = check_scout_answer(AiProviderId::gemini, {}, json::parse(text));
        ASSERT_FALSE(check) << text;
        EXPECT_EQ(check.error().kind, AiErrorKind::invalid_output);
        EXPECT_EQ(check.error().provider, AiProviderId::gemini);
        EXPECT_EQ(check.error().detail.rfind("decode: ", 0), 0U) << check.error().detail;
    }
    const auto missing = check_scout_answer(AiProviderId::gemini, {}, json::parse(R"({"x": 1})"));
    EXPECT_NE(missing.error().detail.find("phrases"), std::string::npos);
    const auto wrong = check_scout_answer(AiProviderId::gemini, {}, json::parse(R"([[], []])"));
    EXPECT_NE(wrong.error().detail.find("struct ScoutWire with 1 element"), std::string::npos);
}

}  // namespace
}  // namespace vorlaquin::ai
