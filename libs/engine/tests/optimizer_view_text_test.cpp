#include <gtest/gtest.h>

#include "vorlaquin/engine/optimizer/view_text.hpp"
#include "vorlaquin/engine/optimizer/winnability.hpp"

namespace vorlaquin::engine {
namespace {

ListingOption view_text_option(double delta, bool recommended, bool winnable = false) {
    ListingOption option;
    option.reach = 50 + delta;
    option.reach_delta = delta;
    if (winnable) {
        option.expected_reach = 20 + delta;
        option.expected_reach_delta = delta;
    }
    option.recommended = recommended;
    return option;
}

TEST(OptimizerVerdict, NamesTheRecommendedOptionOrWhyTheListingStays) {
    const OptimizerDoc doc = fresh_optimizer_doc(1, Store::apple);
    struct Case {
        std::vector<ListingOption> options;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {{}, std::nullopt},
        {{view_text_option(1, false), view_text_option(5, true)},
         "Option 2 is recommended: +5 reach versus your current listing."},
        {{view_text_option(0.4, true, true)},
         "Option 1 is recommended: it keeps the winnable reach of your current listing."},
        {{view_text_option(-5, false), view_text_option(-3, false)},
         "Keep your current listing. None of these reaches more searches; option 2 loses the least "
         "(\xE2\x88\x92" "3)."},
        {{view_text_option(4, false, true), view_text_option(4, false, true)},
         "No option is recommended yet; option 2 reaches the most searches it can win (+4 versus "
         "your current listing)."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(optimizer_verdict(doc, c.options), c.expected);
    }
}

TEST(OptimizerVerdict, TheRationaleLosesEarlierVerdictsAndTheAisRecommendations) {
    const std::string stored =
        "Recommended instead of the AI's pick: option 3.\n\n"
        "Option 1 leads with photo editor. I recommend option 1!\n"
        "We recommend this.\n\n\n"
        "Option 2 keeps the name.";
    EXPECT_EQ(clean_view_rationale(stored),
              "Option 1 leads with photo editor.\n\nOption 2 keeps the name.");
    EXPECT_EQ(view_rationale("Verdict. ", stored),
              "Verdict.\n\nOption 1 leads with photo editor.\n\nOption 2 keeps the name.");
    EXPECT_EQ(view_rationale(std::nullopt, "We recommend it."), std::nullopt);
    EXPECT_EQ(view_rationale("Verdict.", std::nullopt), "Verdict.");
}

}  // namespace
}  // namespace vorlaquin::engine

namespace vorlaquin::engine {
namespace {

TEST(LocaleDraftMetrics, ChangedFieldsKeywordsAndReachAgainstTheLiveListing) {
    LocaleDraft draft;
    draft.locale = "de-DE";
    draft.status = LocaleStatus::ready;
    draft.listing.title = "Foto  Editor";
    draft.listing.subtitle = "Neue Filter";
    draft.listing.keywords = "collage, Filter,,filter,rahmen";
    LocaleCandidates set;
    set.keyword = "photo editor";
    set.options = {{"foto editor", 40, 20, std::nullopt, 30.0, true},
                   {"bildbearbeitung", 50, std::nullopt, std::nullopt, std::nullopt, false}};
    draft.candidates = {set};
    rules::Listing live;
    live.locale = "de-DE";
    live.title = "foto editor";
    live.keywords = "filter,alt";

    const LocaleMetrics metrics = locale_draft_metrics(Store::apple, draft, live);
    EXPECT_EQ(metrics.changed_fields, std::vector<std::string>{"subtitle"});
    EXPECT_EQ(metrics.keywords_added, (std::vector<std::string>{"collage", "rahmen"}));
    EXPECT_EQ(metrics.keywords_removed, std::vector<std::string>{"alt"});
    EXPECT_EQ(metrics.changes, 4U);
    ASSERT_TRUE(metrics.reach && metrics.current_reach && metrics.reach_delta);
    EXPECT_EQ(*metrics.reach_delta, round_half_away(*metrics.reach) - round_half_away(*metrics.current_reach));

    const LocaleMetrics without_live = locale_draft_metrics(Store::apple, draft, std::nullopt);
    EXPECT_EQ(without_live.changed_fields, (std::vector<std::string>{"title", "subtitle"}));
    EXPECT_EQ(without_live.current_reach, 0.0);

    draft.status = LocaleStatus::pending;
    const LocaleMetrics pending = locale_draft_metrics(Store::apple, draft, live);
    EXPECT_TRUE(pending.current.has_value());
    EXPECT_FALSE(pending.reach.has_value());
    EXPECT_EQ(pending.changes, 0U);
}

}  // namespace
}  // namespace vorlaquin::engine
