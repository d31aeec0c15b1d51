#include "vorlaquin/rules/repeated_words.hpp"

#include <gtest/gtest.h>

#include "vorlaquin/rules/text_fold.hpp"

namespace vorlaquin::rules {
namespace {

using F = ListingField;

TEST(SplitCopyWordsTest, CutsAtSeparatorsAndKeepsWrittenForm) {
    EXPECT_EQ(
        split_copy_words("Photo-Editor, Café's"),
        (std::vector<CopyWord>{{"photo", "photo"}, {"editor", "editor"}, {"café's", "cafes"}}));
    EXPECT_EQ(split_copy_words("ÉTÉ x2 🎉 don’t"),
              (std::vector<CopyWord>{{"été", "ete"}, {"x2", "x2"}, {"don’t", "dont"}}));
    // A compatibility character that folds to two words gives one word per folded word.
    EXPECT_EQ(split_copy_words("a\u2474b"),  // parenthesized digit one folds to " 1 "
              (std::vector<CopyWord>{{"a", "a"}, {"1", "1"}, {"b", "b"}}));
    EXPECT_TRUE(split_copy_words(" ,;- ").empty());
}

struct RepeatCase {
    const char* name;
    Listing listing;
    std::vector<ListingField> fields;
    bool english;
    std::vector<RepeatedWord> repeats;
    std::vector<PluralPair> plurals;
};

class FindRepeatedWordsTest : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(FindRepeatedWordsTest, FindsRepeatsAndPlurals) {
    set_generic_words(std::vector<std::string>{"app"});
    const auto& c = GetParam();
    const auto found = find_repeated_words(c.listing, c.fields, c.english);
    EXPECT_EQ(found.repeats, c.repeats);
    EXPECT_EQ(found.plurals, c.plurals);
}

const std::vector<ListingField> kAppleNameFields{F::title, F::subtitle, F::keywords};

INSTANTIATE_TEST_SUITE_P(
    Cases, FindRepeatedWordsTest,
    ::testing::Values(RepeatCase{"EnglishPlural",
                                 {.title = "Photo Editor", .subtitle = "Edit Photos"},
                                 kAppleNameFields,
                                 true,
                                 {},
                                 {{"photos", F::subtitle, F::title, "photo"}}},
                      RepeatCase{"FrenchNoPlural",
                                 {.title = "Photo Editor", .subtitle = "Edit Photos"},
                                 kAppleNameFields,
                                 false,
                                 {},
                                 {}},
                      RepeatCase{"SameWordThrice",
                                 {.title = "Fit Fit Fitness Fit"},
                                 {F::title},
                                 true,
                                 {{F::title, F::title, "fit"}},
                                 {}},
                      RepeatCase{"KeywordCase",
                                 {.keywords = "timer,Timer,TIMER"},
                                 kAppleNameFields,
                                 true,
                                 {{F::keywords, F::keywords, "timer"}},
                                 {}},
                      RepeatCase{"NeverRepeats",
                                 {.title = "a a 2024 2024 dan dan και και ve Ve"},
                                 {F::title},
                                 true,
                                 {},
                                 {}},
                      RepeatCase{"MixedWordRepeats",
                                 {.title = "x2 x2"},
                                 {F::title},
                                 true,
                                 {{F::title, F::title, "x2"}},
                                 {}},
                      RepeatCase{"AccentedThenPlain",
                                 {.title = "Café", .subtitle = "cafe"},
                                 kAppleNameFields,
                                 false,
                                 {{F::subtitle, F::title, "cafe"}},
                                 {}},
                      RepeatCase{"GenericNeverRepeats",
                                 {.title = "Apps", .subtitle = "app"},
                                 kAppleNameFields,
                                 true,
                                 {},
                                 {}},
                      RepeatCase{"BlankAndAbsentFieldsSkipped",
                                 {.title = "  ", .keywords = "photo"},
                                 kAppleNameFields,
                                 true,
                                 {},
                                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorlaquin::rules
