#include "vorlaquin/rules/brands.hpp"

#include <gtest/gtest.h>

#include "vorlaquin/rules/text_fold.hpp"

namespace vorlaquin::rules {
namespace {

using F = ListingField;
using V = std::vector<std::string>;

TEST(TrackedTermsTest, DistinctTermsInFirstSeenOrder) {
    set_generic_words(V{"app"});
    EXPECT_EQ(tracked_terms(V{"photo editor", "photo editors", "best app"}),
              (V{"photo", "editor", "best"}));
    EXPECT_EQ(tracked_terms(V{"写真 加工", "写 真"}), (V{"写真加工", "写真", "加工"}));
    EXPECT_TRUE(tracked_terms(V{"app", "!!"}).empty());
}

TEST(ContainsAnyTermTest, SingularWordsAndSubstrings) {
    EXPECT_TRUE(contains_any_term("Best photo editing", V{"photo"}));
    EXPECT_FALSE(contains_any_term("Best photo editing", V{"photos"}));
    EXPECT_TRUE(contains_any_term("Photos", V{"music", "photo"}));
    EXPECT_TRUE(contains_any_term("最高の写真加工アプリ", V{"写真加工"}));
    EXPECT_FALSE(contains_any_term("", V{"photo"}));
    EXPECT_FALSE(contains_any_term("photo", V{}));
}

struct BrandCase {
    const char* name;
    CopyContext context;
    Listing listing;
    std::vector<std::pair<ListingField, V>> expected;
};

class CompetitorBrandsTest : public ::testing::TestWithParam<BrandCase> {};

TEST_P(CompetitorBrandsTest, ReportsFieldsNamingRealBrands) {
    set_generic_words(V{"app", "photo", "express"});
    const auto& c = GetParam();
    std::vector<std::pair<ListingField, V>> got;
    for (const auto& f : find_competitor_brands(c.context, c.listing)) {
        EXPECT_EQ(f.kind, ListingCheckKind::competitor_brand);
        EXPECT_EQ(f.level, ListingCheckLevel::warning);
        EXPECT_FALSE(f.other.has_value());
        EXPECT_FALSE(f.count.has_value());
        got.emplace_back(f.field, f.words);
    }
    EXPECT_EQ(got, c.expected);
}

const Listing kSnapseedListing{.title = "Snapseed Alternative", .subtitle = "Like Snapseed"};

INSTANTIATE_TEST_SUITE_P(
    Cases, CompetitorBrandsTest,
    ::testing::Values(
        BrandCase{"TrackedBrandDropped",
                  {.tracked_phrases = {"snapseed alternative"}, .competitor_brands = {"Snapseed"}},
                  kSnapseedListing,
                  {}},
        BrandCase{"FuzzyTrackedButOtherWordGeneric",
                  {.tracked_phrases = {"photoshp"}, .competitor_brands = {"Photoshop Express"}},
                  {.title = "Photoshop Express Killer"},
                  {}},
        BrandCase{"FuzzyTrackedOtherWordDistinct",
                  {.tracked_phrases = {"photoshp"}, .competitor_brands = {"Photoshop Studio"}},
                  {.title = "Photoshop Studio Killer"},
                  {{F::title, {"Photoshop Studio"}}}},
        BrandCase{"ShortBrandDropped",
                  {.competitor_brands = {"Go", "Lens"}},
                  {.title = "Go Lens"},
                  {{F::title, {"Lens"}}}},
        BrandCase{"OwnNameDropped",
                  {.competitor_brands = {"Pixel Studio"}, .own_names = {"Pixel Studio Pro"}},
                  {.title = "Pixel Studio Pro"},
                  {}},
        BrandCase{"SubtitleThenDescription",
                  {.competitor_brands = {"Canva"}},
                  {.title = "Design", .subtitle = "Better than Canva", .description = "canva"},
                  {{F::subtitle, {"Canva"}}, {F::description, {"Canva"}}}},
        BrandCase{"GoogleIgnoresSubtitle",
                  {.competitor_brands = {"Canva"}, .store = Store::google},
                  {.title = "Design", .subtitle = "Canva"},
                  {}},
        BrandCase{"DuplicateFoldedBrands",
                  {.competitor_brands = {" Photo Lab ", "photo-lab"}},
                  {.title = "Photo Lab Clone"},
                  {{F::title, {"Photo Lab"}}}},
        BrandCase{"GenericOnlyBrandDropped",
                  {.competitor_brands = {"Photo App"}},
                  {.title = "Photo App"},
                  {}},
        BrandCase{"AsianBrand",
                  {.competitor_brands = {"写真館"}, .own_names = {"カメラ"}},
                  {.title = "最高の写真館"},
                  {{F::title, {"写真館"}}}},
        BrandCase{"AsianOwnName",
                  {.competitor_brands = {"写真"}, .own_names = {"写真館"}},
                  {.title = "写真"},
                  {}},
        // One edit apart over characters of two bytes each: a tracked word, not a brand.
        BrandCase{"FuzzyTrackedCyrillicInsertion",
                  {.tracked_phrases = {"редактор"}, .competitor_brands = {"Редакторр"}},
                  {.title = "Редакторр"},
                  {}},
        BrandCase{"FuzzyTrackedCyrillicSubstitution",
                  {.tracked_phrases = {"фоторедактор"}, .competitor_brands = {"Фотаредактор"}},
                  {.title = "Фотаредактор"},
                  {}},
        BrandCase{"TwoEditsApartIsABrand",
                  {.tracked_phrases = {"фоторедактор"}, .competitor_brands = {"Фотаредактар"}},
                  {.title = "Фотаредактар"},
                  {{F::title, {"Фотаредактар"}}}},
        BrandCase{"LongerThanAnyPhraseIsNoBrand",
                  {.competitor_brands = {std::string(201, 'z'), std::string(200, 'y')}},
                  {.title = std::string(201, 'z') + " " + std::string(200, 'y')},
                  {{F::title, {std::string(200, 'y')}}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorlaquin::rules
