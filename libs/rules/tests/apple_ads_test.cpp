#include "vorlaquin/rules/apple_ads.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorlaquin::rules {
namespace {

using ::testing::ElementsAre;

TEST(Median, MiddleValueOrMeanOfTheTwoMiddleOnes) {
    EXPECT_EQ(median({3, 1, 2}), 2.0);
    EXPECT_EQ(median({4, 1, 3, 2}), 2.5);
    EXPECT_EQ(median({7}), 7.0);
    EXPECT_EQ(median({}), std::nullopt);
    EXPECT_EQ(median({-0.0, 5, -3}), -0.0);
}

TEST(BidFromHistory, ScalesOtherCountriesByMarketScore) {
    auto bid = bid_from_history({{10, 2.0}, {0, 0.5}}, 5);
    ASSERT_TRUE(bid);
    EXPECT_DOUBLE_EQ(*bid, 1.25);
    EXPECT_EQ(bid_from_history({}, 5), std::nullopt);
    EXPECT_EQ(bid_from_history({{10, 0.0}, {5, -1.0}}, 5), std::nullopt);
    // Scores outside 0..10 are clamped: score 20 weighs as 10, score -3 as 0.
    EXPECT_DOUBLE_EQ(*bid_from_history({{20, 3.0}}, -3), 0.75);
}

TEST(AdsBidOptions, RoundsToTheAccountCurrency) {
    auto yen = ads_bid_options(AdsBidSource::own_history, "from your other countries",
                               {0.8, 1.0, 1.25}, "JPY", 87.4);
    EXPECT_EQ(yen.standard, 87.0);
    EXPECT_EQ(yen.low, 70.0);
    EXPECT_EQ(yen.high, 109.0);
    EXPECT_EQ(yen.currency, "JPY");
    EXPECT_EQ(yen.basis, "from your other countries");
    EXPECT_EQ(yen.base_cost_per_tap, 87.4);
    EXPECT_EQ(yen.source, AdsBidSource::own_history);

    auto cents = ads_bid_options(AdsBidSource::market_estimate, "", {0.8, 1.0, 1.25}, "USD", 0.004);
    EXPECT_DOUBLE_EQ(cents.standard, 0.01);
    EXPECT_FALSE(cents.low);
    EXPECT_FALSE(cents.high);

    auto dollars =
        ads_bid_options(AdsBidSource::apple_suggestion, "", {0.8, 1.0, 1.25}, "usd", 1.0);
    EXPECT_DOUBLE_EQ(dollars.standard, 1.0);
    EXPECT_DOUBLE_EQ(*dollars.low, 0.8);
    EXPECT_DOUBLE_EQ(*dollars.high, 1.25);
}

CampaignDraftCheck good_draft() {
    CampaignDraftCheck draft;
    draft.name = "  Sleep Sounds - DE ";
    draft.storefront = " DE ";
    draft.currency = "eur";
    draft.account_currency = "EUR";
    draft.keywords = {"sleep sounds", "white noise"};
    draft.existing_names = {"Sleep Sounds - US"};
    draft.bid = 1.01;
    draft.daily_budget = 20;
    draft.match_type = AdsMatchType::broad;
    return draft;
}

std::vector<std::string> problems_of(const CampaignDraftCheck& draft) {
    auto result = validate_campaign_draft(draft);
    return result ? std::vector<std::string>{} : result.error();
}

TEST(ValidateCampaignDraft, NormalisesAGoodDraft) {
    auto result = validate_campaign_draft(good_draft());
    ASSERT_TRUE(result) << ::testing::PrintToString(result.error());
    EXPECT_EQ(result->storefront, "de");
    EXPECT_EQ(result->name, "Sleep Sounds - DE");
    EXPECT_EQ(result->currency, "EUR");
    EXPECT_THAT(result->keywords, ElementsAre("sleep sounds", "white noise"));
    EXPECT_EQ(result->bid, 1.01);
    EXPECT_EQ(result->daily_budget, 20.0);
    EXPECT_EQ(result->match_type, AdsMatchType::broad);
    EXPECT_FALSE(result->search_match);
}

TEST(ValidateCampaignDraft, ReportsEachProblemWithItsMessage) {
    struct Case {
        const char* what;
        void (*change)(CampaignDraftCheck&);
        std::vector<std::string> problems;
    };
    const Case cases[] = {
        {"suspended storefront",
         [](CampaignDraftCheck& d) { d.storefront = " Ru "; },
         {"Apple has suspended Apple Ads in this storefront."}},
        {"approval storefront",
         [](CampaignDraftCheck& d) { d.storefront = "cn"; },
         {"This storefront needs Apple's approval first; create it in Apple Ads."}},
        {"unsupported storefront",
         [](CampaignDraftCheck& d) { d.storefront = ""; },
         {"This storefront isn't on Apple's list of Apple Ads countries."}},
        {"blank name",
         [](CampaignDraftCheck& d) { d.name = "   "; },
         {"The campaign name must be 1-200 characters."}},
        {"long name",
         [](CampaignDraftCheck& d) { d.name = std::string(201, 'a'); },
         {"The campaign name must be 1-200 characters."}},
        {"taken name",
         [](CampaignDraftCheck& d) { d.existing_names = {" sleep sounds - de"}; },
         {"A campaign with this name already exists in the ad account."}},
        {"other currency",
         [](CampaignDraftCheck& d) { d.currency = "usd"; },
         {"The draft is in usd but the ad account bills in EUR."}},
        {"part of a cent",
         [](CampaignDraftCheck& d) { d.bid = 1.005; },
         {"The bid must be a positive amount in the account's currency units."}},
        {"bid not a number",
         [](CampaignDraftCheck& d) { d.bid = std::numeric_limits<double>::quiet_NaN(); },
         {"The bid must be a positive amount in the account's currency units."}},
        {"negative budget",
         [](CampaignDraftCheck& d) { d.daily_budget = -5; },
         {"The daily budget must be a positive amount in the account's currency units."}},
        {"budget below bid",
         [](CampaignDraftCheck& d) {
             d.bid = 2.00;
             d.daily_budget = 1.50;
         },
         {"The daily budget must be at least the bid."}},
        {"no keywords",
         [](CampaignDraftCheck& d) {
             d.keywords = {" ", ""};
         },
         {"Pick at least one keyword."}},
        {"keywords with search match",
         [](CampaignDraftCheck& d) { d.search_match = true; },
         {"Search Match and your own keywords can't share an ad group; turn Search Match off or "
          "drop the keywords."}},
        {"long keyword",
         [](CampaignDraftCheck& d) { d.keywords.push_back(std::string(81, 'k')); },
         {"\"" + std::string(81, 'k') + "\" is longer than 80 characters."}},
        {"too many keywords",
         [](CampaignDraftCheck& d) {
             d.keywords.clear();
             for (int i = 0; i < 201; ++i) d.keywords.push_back("word " + std::to_string(i));
         },
         {"At most 200 keywords per campaign."}},
    };
    for (const auto& c : cases) {
        CampaignDraftCheck draft = good_draft();
        c.change(draft);
        EXPECT_EQ(problems_of(draft), c.problems) << c.what;
    }
}

TEST(ValidateCampaignDraft, CollectsEveryProblemInOrder) {
    CampaignDraftCheck draft = good_draft();
    draft.storefront = "xx";
    draft.name = "";
    draft.currency = "JPY";
    draft.bid = 0;
    draft.daily_budget = 0.001;
    draft.keywords = {};
    EXPECT_THAT(problems_of(draft),
                ElementsAre("This storefront isn't on Apple's list of Apple Ads countries.",
                            "The campaign name must be 1-200 characters.",
                            "The draft is in JPY but the ad account bills in EUR.",
                            "The bid must be a positive amount in the account's currency units.",
                            "The daily budget must be a positive amount in the account's "
                            "currency units.",
                            "Pick at least one keyword."));
}

TEST(ValidateCampaignDraft, AmountsFollowTheMinorUnit) {
    CampaignDraftCheck yen = good_draft();
    yen.currency = yen.account_currency = "JPY";
    yen.bid = 100;
    yen.daily_budget = 1000;
    EXPECT_TRUE(validate_campaign_draft(yen));
    yen.bid = 100.5;
    EXPECT_THAT(problems_of(yen),
                ElementsAre("The bid must be a positive amount in the account's currency units."));
}

TEST(ValidateCampaignDraft, NormalisesAndDeduplicatesKeywords) {
    CampaignDraftCheck draft = good_draft();
    // U+3000 (ideographic space) and full-width letters fold by NFKC; case does not make a new
    // keyword.
    draft.keywords = {"Sleep Sounds", "sleep  sounds", " rain\xE3\x80\x80noise ",
                      "\xEF\xBC\xA1\xEF\xBC\xA9 sleep", "RAIN NOISE"};
    auto result = validate_campaign_draft(draft);
    ASSERT_TRUE(result);
    EXPECT_THAT(result->keywords, ElementsAre("Sleep Sounds", "rain noise", "AI sleep"));
}

TEST(SuggestCampaignName, ShortNameCountryAndFreeNumber) {
    EXPECT_EQ(suggest_campaign_name("Sleep Sounds Pro", "de", std::nullopt,
                                    {"Sleep Sounds - DE", "sleep sounds - de (2)"}),
              "Sleep Sounds - DE (3)");
    EXPECT_EQ(suggest_campaign_name("Calm", "us", " Brand ", {}), "Calm - US - Brand");
    EXPECT_EQ(suggest_campaign_name("  Sleep\tSounds ", "gb", "  ", {"Other"}),
              "Sleep Sounds - GB");
    const std::string long_word(300, 'x');
    EXPECT_EQ(suggest_campaign_name(long_word, "de", std::nullopt, {}), std::string(194, 'x'));
    EXPECT_EQ(suggest_campaign_name(long_word, "de", std::nullopt, {std::string(194, 'X')}),
              std::string(194, 'x') + " (2)");
}

TEST(FormatAmount, TwoDecimalsAndTheCode) {
    EXPECT_EQ(format_amount(1.5, "USD"), "1.50 USD");
    EXPECT_EQ(format_amount(87, "JPY"), "87.00 JPY");
    EXPECT_EQ(format_amount(0.125, "EUR"), "0.13 EUR");
    EXPECT_EQ(format_amount(1e20, "USD"), "100000000000000000000.00 USD");
}

}  // namespace
}  // namespace vorlaquin::rules
