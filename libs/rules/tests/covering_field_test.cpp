#include "vorlaquin/rules/covering_field.hpp"

#include <gtest/gtest.h>

namespace vorlaquin::rules {
namespace {

using C = CoverageField;

struct CoveringCase {
    const char* name;
    Store store;
    Listing listing;
    const char* phrase;
    std::optional<CoverageField> field;
    bool scattered;
};

class CoveringFieldTest : public ::testing::TestWithParam<CoveringCase> {};

TEST_P(CoveringFieldTest, FindsFieldAndScatter) {
    const auto& c = GetParam();
    const auto field = covering_field(c.store, c.listing, c.phrase);
    EXPECT_EQ(field, c.field);
    if (field) {
        EXPECT_EQ(is_scattered_coverage(c.store, *field, c.phrase), c.scattered);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CoveringFieldTest,
    ::testing::Values(
        CoveringCase{
            "Title", Store::apple, {.title = "Photo Editor Pro"}, "photo editor", C::title, false},
        CoveringCase{"Combined",
                     Store::apple,
                     {.title = "Photo Lab", .keywords = "editor,filters"},
                     "photo editor",
                     C::combined,
                     true},
        CoveringCase{"KeywordsSeveralWords",
                     Store::apple,
                     {.title = "Lab", .keywords = "photo,editor,filters"},
                     "photo editor",
                     C::keywords,
                     true},
        CoveringCase{"KeywordsOneWord",
                     Store::apple,
                     {.title = "Lab", .keywords = "photo,filters"},
                     "photos",
                     C::keywords,
                     false},
        CoveringCase{"SubtitleCompound",
                     Store::apple,
                     {.title = "Lab", .subtitle = "PhotoEditor"},
                     "photo editor",
                     C::subtitle,
                     false},
        CoveringCase{"ElisionInCombined",
                     Store::apple,
                     {.title = "Retouche", .subtitle = "l'application"},
                     "retouche application",
                     C::combined,
                     true},
        CoveringCase{"GoogleDescriptionNotExamined",
                     Store::google,
                     {.title = "Lab", .description = "photo editor"},
                     "photo editor",
                     std::nullopt,
                     false},
        CoveringCase{"GoogleShort",
                     Store::google,
                     {.title = "Lab", .short_description = "Photo editor"},
                     "photo editor",
                     C::short_description,
                     false},
        CoveringCase{"GoogleCombinedNotScattered",
                     Store::google,
                     {.title = "Photo", .short_description = "editor"},
                     "photo editor",
                     C::combined,
                     false},
        CoveringCase{"BlankSubtitleSkipped",
                     Store::apple,
                     {.title = "Lab", .subtitle = "   "},
                     "lab",
                     C::title,
                     false},
        CoveringCase{"EmptyPhrase", Store::apple, {.title = "Photo"}, "...", std::nullopt, false},
        CoveringCase{"Missing", Store::apple, {.title = "Photo"}, "music", std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScatteredCoverageTest, ByStoreAndField) {
    EXPECT_TRUE(is_scattered_coverage(Store::apple, C::combined, "photo"));
    EXPECT_FALSE(is_scattered_coverage(Store::apple, C::title, "photo editor"));
    EXPECT_FALSE(is_scattered_coverage(Store::google, C::combined, "photo editor"));
    EXPECT_FALSE(is_scattered_coverage(Store::google, C::keywords, "photo editor"));
}

}  // namespace
}  // namespace vorlaquin::rules
