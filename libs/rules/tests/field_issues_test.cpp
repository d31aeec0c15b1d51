#include "vorlaquin/rules/field_issues.hpp"

#include <gtest/gtest.h>

#include "vorlaquin/rules/text_fold.hpp"

namespace vorlaquin::rules {
namespace {

using F = ListingField;
using K = PlatformMentionKind;

struct IssueCase {
    const char* name;
    Store store;
    Listing listing;
    std::vector<FieldIssue> expected;
};

class FieldIssuesTest : public ::testing::TestWithParam<IssueCase> {};

TEST_P(FieldIssuesTest, GivesIssuesInOrder) {
    set_generic_words(std::vector<std::string>{});
    const auto& c = GetParam();
    EXPECT_EQ(listing_field_issues(c.store, c.listing), c.expected);
}

std::string chars(std::size_t n, const char* unit = "a") {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += unit;
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FieldIssuesTest,
    ::testing::Values(
        IssueCase{"GoogleEmptySubtitleNotUsed",
                  Store::google,
                  {.subtitle = ""},
                  {NotUsedByStoreIssue{F::subtitle}}},
        IssueCase{"GoogleUnusedFields",
                  Store::google,
                  {.subtitle = "a", .keywords = "b", .promotional_text = "c"},
                  {NotUsedByStoreIssue{F::subtitle}, NotUsedByStoreIssue{F::keywords},
                   NotUsedByStoreIssue{F::promotional_text}}},
        IssueCase{"AppleShortDescriptionNotUsed",
                  Store::apple,
                  {.short_description = "x"},
                  {NotUsedByStoreIssue{F::short_description}}},
        IssueCase{"TitleAtLimit", Store::apple, {.title = chars(30, "é")}, {}},
        IssueCase{"TitleOverLimit",
                  Store::apple,
                  {.title = chars(31)},
                  {OverLimitIssue{F::title, 31, 30}}},
        IssueCase{"DescriptionOverLimit",
                  Store::google,
                  {.description = chars(4001)},
                  {OverLimitIssue{F::description, 4001, 4000}}},
        IssueCase{"SpaceThenEmpty",
                  Store::apple,
                  {.keywords = "photo, editor,,camera"},
                  {SpaceAfterCommaIssue{}, EmptyKeywordEntryIssue{}}},
        IssueCase{"TrailingComma",
                  Store::apple,
                  {.keywords = "photo,editor,"},
                  {EmptyKeywordEntryIssue{}}},
        IssueCase{
            "SpaceOnly", Store::apple, {.keywords = "photo, editor"}, {SpaceAfterCommaIssue{}}},
        IssueCase{"LeadingSpaceIsNotAfterComma", Store::apple, {.keywords = " photo,editor"}, {}},
        IssueCase{"BlankKeywords", Store::apple, {.keywords = "   "}, {}},
        IssueCase{"RepeatsAcrossFields",
                  Store::apple,
                  {.title = "Photo Editor",
                   .subtitle = "Photo Filters",
                   .keywords = "filter,photo,photo"},
                  {RepeatedWordIssue{F::subtitle, "photo", F::title},
                   RepeatedWordIssue{F::keywords, "filter", F::subtitle}}},
        IssueCase{"RepeatInsideKeywords",
                  Store::apple,
                  {.keywords = "cam,cam"},
                  {RepeatedWordIssue{F::keywords, "cam", F::keywords}}},
        IssueCase{"RepeatInsideTitleIsFine", Store::apple, {.title = "Fit Fit"}, {}},
        IssueCase{"Claims",
                  Store::google,
                  {.title = "Best Free Editor #1"},
                  {PromotionalClaimIssue{F::title, "best"}, PromotionalClaimIssue{F::title, "free"},
                   PromotionalClaimIssue{F::title, "#1"}}},
        IssueCase{"ClaimHashTen",
                  Store::google,
                  {.title = "Editor #10"},
                  {PromotionalClaimIssue{F::title, "#1"}}},
        IssueCase{"ClaimTopRated",
                  Store::google,
                  {.title = "Top Rated"},
                  {PromotionalClaimIssue{F::title, "top"}}},
        IssueCase{"ClaimPlural",
                  Store::google,
                  {.title = "Tops"},
                  {PromotionalClaimIssue{F::title, "top"}}},
        IssueCase{"NoClaimInStop", Store::google, {.title = "Stop"}, {}},
        IssueCase{"ClaimSales",
                  Store::google,
                  {.title = "Sales Tracker"},
                  {PromotionalClaimIssue{F::title, "sale"}}},
        IssueCase{"ClaimNumberOne",
                  Store::google,
                  {.title = "No. 1 Editor"},
                  {PromotionalClaimIssue{F::title, "no 1"}}},
        IssueCase{"AppleNeverClaims", Store::apple, {.title = "Best Free Editor #1"}, {}},
        IssueCase{"GoogleShortNamesStore",
                  Store::google,
                  {.short_description = "Best on Google Play"},
                  {PlatformMentionIssue{F::short_description, K::store_name, "google play"}}},
        IssueCase{"GoogleDescriptionNeverMentions",
                  Store::google,
                  {.description = "Get it on Google Play"},
                  {}},
        IssueCase{"AppleMentionsAfterRepeats",
                  Store::apple,
                  {.title = "iPhone Cleaner", .subtitle = "Clean your iPhone"},
                  {RepeatedWordIssue{F::subtitle, "iphone", F::title},
                   PlatformMentionIssue{F::title, K::platform_word, "iphone"},
                   PlatformMentionIssue{F::subtitle, K::platform_word, "iphone"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FieldIssuesTest, GenericSetAffectsRepeats) {
    set_generic_words(std::vector<std::string>{"app"});
    EXPECT_TRUE(listing_field_issues(Store::apple, {.title = "Apps", .subtitle = "app"}).empty());
}

TEST(ContainsPhraseWordsTest, ConsecutiveSingularWords) {
    EXPECT_TRUE(contains_phrase_words("The Number One Editor", "number one"));
    EXPECT_FALSE(contains_phrase_words("Number two one", "number one"));
    EXPECT_TRUE(contains_phrase_words("Best deals", "deal"));
    EXPECT_FALSE(contains_phrase_words("", "deal"));
    EXPECT_FALSE(contains_phrase_words("deal", "!"));
    EXPECT_TRUE(contains_phrase_words("最高の写真", "写真"));
}

}  // namespace
}  // namespace vorlaquin::rules
