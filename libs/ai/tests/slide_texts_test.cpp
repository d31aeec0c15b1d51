#include "vorlaquin/ai/slide_texts.hpp"

#include <gtest/gtest.h>

namespace vorlaquin::ai {
namespace {

TEST(SlideTexts, ComplexScriptLocales) {
    for (const char* yes : {"ja", "zh-Hans", "ZH_tw", "he-IL"}) {
        EXPECT_TRUE(is_complex_script_locale(yes)) << yes;
    }
    for (const char* no : {"en-US", "jav", "", "-ja"}) EXPECT_FALSE(is_complex_script_locale(no)) << no;
}

TEST(SlideTexts, HeadingChecks) {
    EXPECT_EQ(visible_length(" **Fast** edits "), 10U);
    const std::string over(35, 'x');
    EXPECT_EQ(check_slide_headings("headings", "en-US", 1, {over}),
              std::vector<std::string>{"headings: heading 1 is over 34 characters"});
    EXPECT_TRUE(check_slide_headings("ko", "ko", 1, {over}).empty());
    EXPECT_TRUE(check_slide_headings("headings", "en", 1, {std::string(34, 'y')}).empty());
    EXPECT_EQ(check_slide_headings("de-DE", "de-DE", 4, {"ok", " ** ", over}),
              (std::vector<std::string>{"de-DE: give exactly 4 headings, in slide order",
                                        "de-DE: heading 2 is empty",
                                        "de-DE: heading 3 is over 34 characters"}));
}

TEST(SlideTexts, TemplateTextsFitTheirSource) {
    const SlideTemplateTexts source{" Great app ", "Ann", "", {" a ", ""}, {"x", "y"}};
    EXPECT_EQ(normalize_template_texts(source).bullets, std::vector<std::string>{"a"});
    SlideTemplateTexts candidate{"Tolle App", "Ann", "", {"b"}, {"x2", "y2"}};
    EXPECT_TRUE(template_texts_fit(candidate, source));
    candidate.badge = "New";  // the source has no badge
    EXPECT_FALSE(template_texts_fit(candidate, source));
    candidate.badge = "";
    candidate.chips[1] = std::string(25, 'c');
    EXPECT_FALSE(template_texts_fit(candidate, source));
    candidate.chips = {"x2"};
    EXPECT_FALSE(template_texts_fit(candidate, source));
    EXPECT_TRUE(template_texts_empty({" ", "", "", {" "}, {}}));
    EXPECT_FALSE(template_texts_empty({"", "", "", {}, {"c"}}));
}

}  // namespace
}  // namespace vorlaquin::ai
