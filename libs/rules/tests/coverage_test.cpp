#include "vorlaquin/rules/coverage.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vorlaquin::rules {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using F = ListingField;

TEST(ListingFieldTest, WireNamesRoundTripAndParseIsExact) {
    for (ListingField field : kListingFields) {
        EXPECT_EQ(parse_listing_field(listing_field_wire_name(field)), to_coverage_field(field));
    }
    EXPECT_EQ(parse_listing_field("combined"), CoverageField::combined);
    EXPECT_EQ(coverage_field_wire_name(CoverageField::combined), "combined");
    EXPECT_EQ(parse_listing_field("Title"), std::nullopt);
    EXPECT_EQ(parse_listing_field("full_description"), std::nullopt);
    EXPECT_EQ(parse_listing_field(""), std::nullopt);
    EXPECT_EQ(as_listing_field(CoverageField::keywords), F::keywords);
    EXPECT_EQ(as_listing_field(CoverageField::combined), std::nullopt);
}

TEST(ListingFieldTest, LimitsAndStoreFields) {
    EXPECT_EQ(field_limit(F::title), 30u);
    EXPECT_EQ(field_limit(F::subtitle), 30u);
    EXPECT_EQ(field_limit(F::keywords), 100u);
    EXPECT_EQ(field_limit(F::short_description), 80u);
    EXPECT_EQ(field_limit(F::description), 4000u);
    EXPECT_EQ(field_limit(F::promotional_text), 170u);
    EXPECT_THAT(store_fields(Store::apple), ElementsAre(F::title, F::subtitle, F::keywords,
                                                        F::promotional_text, F::description));
    EXPECT_THAT(store_fields(Store::google),
                ElementsAre(F::title, F::short_description, F::description));
}

struct CoverageCase {
    const char* name;
    Store store;
    Listing listing;
    const char* phrase;
    std::vector<ListingField> fields;
    double weight;
    std::optional<ListingField> covered_by;
};

class CoverageTest : public ::testing::TestWithParam<CoverageCase> {};

TEST_P(CoverageTest, CoversAsExpected) {
    const auto& c = GetParam();
    const CoverageInput input{c.phrase, 80, 50};
    const auto report = phrase_field_coverage(c.store, c.listing, std::span(&input, 1));
    ASSERT_EQ(report.phrases.size(), 1u);
    const auto& p = report.phrases[0];
    EXPECT_EQ(p.phrase, c.phrase);
    EXPECT_EQ(p.fields, c.fields);
    EXPECT_DOUBLE_EQ(p.weight, c.weight);
    EXPECT_EQ(p.covered_by, c.covered_by);
    EXPECT_DOUBLE_EQ(p.reach, 60.0 * c.weight);
    EXPECT_EQ(report.covered_count, c.covered_by ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CoverageTest,
    ::testing::Values(
        CoverageCase{"AppleTitle",
                     Store::apple,
                     {.title = "Photo Editor"},
                     "photo editor",
                     {F::title},
                     1.0,
                     F::title},
        CoverageCase{"AppleKeywords",
                     Store::apple,
                     {.title = "Photo Lab", .subtitle = "", .keywords = "editor,filters"},
                     "photo editor",
                     {F::title, F::keywords},
                     0.5,
                     F::keywords},
        CoverageCase{"PluralTitle",
                     Store::apple,
                     {.title = "Photos Editor"},
                     "photo editor",
                     {F::title},
                     1.0,
                     F::title},
        CoverageCase{"CompoundNotCovered",
                     Store::apple,
                     {.title = "PhotoEditor"},
                     "photo editor",
                     {},
                     0.0,
                     std::nullopt},
        CoverageCase{"GoogleDescription",
                     Store::google,
                     {.title = "Lab", .description = "A photo editor."},
                     "photo editor",
                     {F::description},
                     0.25,
                     F::description},
        CoverageCase{"GoogleShort",
                     Store::google,
                     {.title = "Photo Lab", .short_description = "Editor"},
                     "photo editor",
                     {F::title, F::short_description},
                     0.75,
                     F::short_description},
        CoverageCase{"PromotionalNeverCovers",
                     Store::apple,
                     {.title = "Lab", .promotional_text = "photo editor"},
                     "photo editor",
                     {},
                     0.0,
                     std::nullopt},
        CoverageCase{"EmptyPhrase", Store::apple, {.title = "Photo"}, "!!", {}, 0.0, std::nullopt},
        CoverageCase{"NoFields", Store::google, {}, "photo", {}, 0.0, std::nullopt},
        CoverageCase{"AsianSubstring",
                     Store::apple,
                     {.title = "最高の写真加工"},
                     "写真 加工",
                     {F::title},
                     1.0,
                     F::title},
        // Only the joined text holds the two tokens: the group covers, no single field does.
        CoverageCase{"SpreadAsian",
                     Store::apple,
                     {.title = "写", .subtitle = "真"},
                     "写真",
                     {},
                     1.0,
                     F::subtitle}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CoverageReportTest, TotalsAndMeanDifficulty) {
    const Listing listing{.title = "Photo Editor", .keywords = "camera"};
    const CoverageInput inputs[] = {{"photo", 80, 50}, {"camera", 40, 100}, {"music", 90, 10}};
    const auto report = phrase_field_coverage(Store::apple, listing, inputs);
    EXPECT_EQ(report.covered_count, 2u);
    ASSERT_TRUE(report.mean_difficulty.has_value());
    EXPECT_DOUBLE_EQ(*report.mean_difficulty, 75.0);
    EXPECT_DOUBLE_EQ(report.phrases[0].reach, 60.0);
    EXPECT_DOUBLE_EQ(report.phrases[1].reach, 40.0 * 0.5 * 0.5);
    EXPECT_DOUBLE_EQ(report.total_reach, 70.0);
    EXPECT_FALSE(phrase_field_coverage(Store::apple, listing, {}).mean_difficulty.has_value());
}

TEST(WinnableReachTest, ChanceFromRankAndDifficulty) {
    const WinnabilityTables tables{.midpoint = 10,
                                   .width = 5,
                                   .ranked_top = 3,
                                   .ranked_within = 20,
                                   .ranked_floor = 0.8,
                                   .winnable = 0.3};
    const Listing listing{.title = "Photo Editor"};
    const double strength = 40;
    // Difficulty equal to strength + midpoint: chance 0.5 when unranked.
    const WinnableInput unranked[] = {{{"photo", 100, 50}, std::nullopt}};
    EXPECT_DOUBLE_EQ(winnable_reach(Store::apple, listing, unranked, tables, strength), 75.0 * 0.5);
    const WinnableInput top[] = {{{"photo", 100, 100}, 1}};
    EXPECT_DOUBLE_EQ(winnable_reach(Store::apple, listing, top, tables, strength), 50.0);
    const WinnableInput within[] = {{{"photo", 100, 50}, 10}};
    EXPECT_DOUBLE_EQ(winnable_reach(Store::apple, listing, within, tables, strength), 75.0 * 0.8);
    const WinnableInput beyond[] = {{{"photo", 100, 50}, 21}};
    EXPECT_DOUBLE_EQ(winnable_reach(Store::apple, listing, beyond, tables, strength), 75.0 * 0.5);
    EXPECT_DOUBLE_EQ(winnable_reach(Store::apple, listing, {}, tables, strength), 0.0);
}

}  // namespace
}  // namespace vorlaquin::rules
