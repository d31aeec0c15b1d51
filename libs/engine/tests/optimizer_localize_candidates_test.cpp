#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "vorlaquin/engine/optimizer/copy_checks.hpp"
#include "vorlaquin/engine/optimizer/localize_candidates.hpp"

namespace vorlaquin::engine {
namespace {

using nlohmann::json;

TEST(LocalizeCandidates, SetsMatchCorePhrasesLooselyAndRepeatsAreNamedOnce) {
    const std::vector<std::string> core{"photo editor", "collage"};
    const json object{{"sets",
                       {{{"source", "Photo  Editor "}, {"candidates", {"Foto Editor", "foto  editor", "foto editor"}}},
                        {{"source", "extra"}, {"candidates", {"a", "b"}}}}},
                      {"note", "ignored"}};
    const json arrays = json::array({json::array({json::array({"Photo  Editor ", json::array({"Foto Editor", "foto  editor", "foto editor"})}),
                                                  json::array({"extra", json::array({"a", "b"})})})});
    for (const auto& answer : {object, arrays}) {
        const auto checked = decode_candidates_answer(ai::AiProviderId::codex, core, answer);
        ASSERT_TRUE(checked) << checked.error().detail;
        ASSERT_EQ(checked->sets.size(), 2U);
        EXPECT_EQ(checked->sets[0].source, "Photo  Editor ");
        EXPECT_EQ(checked->problems,
                  (std::vector<std::string>{"no candidate set for core phrase \"collage\"",
                                            "candidates for \"Photo  Editor \" repeat each other"}));
    }
    EXPECT_TRUE(candidate_set_problems({}, {{"extra", {"a", "b"}}}).empty());

    for (const auto& bad : {json{{"sets", "x"}}, json::object(), json::array()}) {
        const auto refused = decode_candidates_answer(ai::AiProviderId::codex, core, bad);
        ASSERT_FALSE(refused) << bad.dump();
        EXPECT_EQ(refused.error().kind, ai::AiErrorKind::invalid_output);
        EXPECT_TRUE(refused.error().detail.starts_with("decode: ")) << refused.error().detail;
    }
}

TEST(LocalizeCandidates, FailureSummaryListsEachLocaleWithItsReason) {
    EXPECT_EQ(locale_failure_summary({}, 3), std::nullopt);
    EXPECT_EQ(locale_failure_summary({{"de-DE", "x"}, {"fr-FR", "y"}}, 5),
              "2 of 5 languages could not be written: de-DE (x); fr-FR (y)");
    EXPECT_TRUE(locale_failure_summary({{"it", "z"}}, 1)->starts_with("1 of 1 languages"));
}

TEST(LocalizedDescription, UnspacedLanguagesCheckLengthAndFoldedPhrases) {
    const std::string japanese_4001 = [] {
        std::string text;
        for (int i = 0; i < 4001; ++i) text += "写";
        return text;
    }();
    struct Case {
        std::string locale;
        Store store;
        std::string text;
        std::vector<std::string> phrases;
        std::vector<std::string> problems;
    };
    const Case cases[] = {
        {"ja", Store::apple, japanese_4001, {"missing"}, {"the full description is 4001 characters (max 4000)"}},
        {"JA_jp", Store::apple, japanese_4001.substr(3), {"missing"}, {}},
        {"ja-JP", Store::google, "無料の写真編集アプリ", {"写真 編集", "PHOTO Editor", "  "},
         {"\"PHOTO Editor\" is missing; Google indexes the full description"}},
        {"ja", Store::google, "無料の Photo editor アプリ", {"PHOTO Editor"}, {}},
        {"th", Store::apple, "", {}, {}},
        {"de-DE", Store::apple, "", {}, {"the description is empty"}},
        {"jav", Store::apple, "", {}, {"the description is empty"}},
        {"-zh", Store::apple, "", {}, {"the description is empty"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(check_localized_description({c.locale, c.phrases, c.store}, c.text), c.problems);
    }
}

}  // namespace
}  // namespace vorlaquin::engine
