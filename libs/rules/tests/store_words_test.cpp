#include "vorlaquin/rules/store_words.hpp"

#include <gtest/gtest.h>

namespace vorlaquin::rules {
namespace {

using K = PlatformMentionKind;
using F = ListingField;

struct MentionCase {
    const char* name;
    Store store;
    ListingField field;
    const char* text;
    std::vector<PlatformMention> expected;
};

class PlatformMentionsTest : public ::testing::TestWithParam<MentionCase> {};

TEST_P(PlatformMentionsTest, FindsExpectedMentions) {
    const auto& c = GetParam();
    EXPECT_EQ(find_platform_mentions(c.store, c.field, c.text), c.expected) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlatformMentionsTest,
    ::testing::Values(
        MentionCase{"GoogleLeadingBrand",
                    Store::google,
                    F::title,
                    "Apple Music Lyrics",
                    {{K::leading_owner_brand, "apple"}}},
        MentionCase{"LeadingBrandAndPlatform",
                    Store::apple,
                    F::title,
                    "Apple Watch Faces",
                    {{K::leading_owner_brand, "apple"}, {K::platform_word, "apple watch"}}},
        MentionCase{
            "ByApple", Store::apple, F::subtitle, "Made by Apple", {{K::endorsement, "by apple"}}},
        MentionCase{"OfficialGooglePlay",
                    Store::google,
                    F::short_description,
                    "Official Google Play companion",
                    {{K::store_name, "google play"}, {K::endorsement, "official google play"}}},
        MentionCase{"StoreNameLeads",
                    Store::apple,
                    F::title,
                    "App Store Finder",
                    {{K::store_name, "app store"}}},
        MentionCase{"TwoPlatforms",
                    Store::apple,
                    F::subtitle,
                    "Works with iPhone and iPad",
                    {{K::platform_word, "iphone"}, {K::platform_word, "ipad"}}},
        MentionCase{"RepeatOnce",
                    Store::apple,
                    F::subtitle,
                    "iPhone to iPhone",
                    {{K::platform_word, "iphone"}}},
        MentionCase{"ByIphoneIsNoEndorsement",
                    Store::apple,
                    F::subtitle,
                    "Shot by iPhone",
                    {{K::platform_word, "iphone"}}},
        MentionCase{"EndorsementAfter",
                    Store::apple,
                    F::subtitle,
                    "Apple approved timer",
                    {{K::endorsement, "apple approved"}}},
        MentionCase{"LeadingPlatformWord",
                    Store::apple,
                    F::title,
                    "iPhone Cleaner",
                    {{K::platform_word, "iphone"}}},
        MentionCase{"PluralWordMatchesSingular",
                    Store::apple,
                    F::subtitle,
                    "For your AirPods",
                    {{K::platform_word, "airpods"}}},
        MentionCase{"GoogleNoPlatformWords", Store::google, F::title, "Cast to Chromecast", {}},
        MentionCase{"GoogleIsNotAPlatformWord", Store::apple, F::subtitle, "Sync with Google", {}},
        MentionCase{"AppleDescription", Store::apple, F::description, "Official Apple app", {}},
        MentionCase{"AppleKeywords", Store::apple, F::keywords, "iphone,ipad", {}},
        MentionCase{"ApplePromotional", Store::apple, F::promotional_text, "App Store pick", {}},
        MentionCase{"GoogleSubtitle", Store::google, F::subtitle, "Official Google Play app", {}},
        MentionCase{"GoogleDescription", Store::google, F::description, "Google Play", {}},
        MentionCase{"EmptyText", Store::apple, F::title, "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorlaquin::rules
