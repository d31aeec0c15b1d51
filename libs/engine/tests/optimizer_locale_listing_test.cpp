#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vorlaquin/engine/optimizer/listing_option.hpp"
#include "vorlaquin/engine/optimizer/locale_listing.hpp"

namespace vorlaquin::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(LocaleListingShape, StoreFieldsAndDontTargetEntries) {
    struct Case {
        Store store;
        const char* keywords;
        std::vector<std::string> avoid;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {Store::apple, "fit, fitness app, run", {"fitness"}, "fit,run"},
        {Store::apple, "fit, fitness app, run", {}, "fit,fitness app,run"},
        {Store::apple, "fitness, fitness app", {"Fitness"}, std::nullopt},
        {Store::google, "fit, run", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        const rules::Listing listing = store_locale_listing(
            c.store, "en-US", {"Gym Log", "Workouts", c.keywords, "Short"}, c.avoid, {});
        EXPECT_EQ(listing.keywords, c.expected) << c.keywords;
        EXPECT_EQ(listing.title, "Gym Log");
        EXPECT_EQ(listing.subtitle.has_value(), c.store == Store::apple);
        EXPECT_EQ(listing.short_description.has_value(), c.store == Store::google);
        EXPECT_FALSE(listing.description.has_value());
    }
    // The blocked words and the repeats of the name leave through the clean-up.
    EXPECT_EQ(store_locale_listing(Store::apple, "en-US", {"Gym Log", "", "gym,cardio,yoga", ""},
                                   {}, std::vector<std::string>{"yoga"})
                  .keywords,
              "cardio");
}

TEST(LocaleListingShape, FitKeywordFieldDropsWholeEntriesFromTheEnd) {
    const auto fitted = [](std::string keywords) {
        return fit_keyword_field({"T", "S", std::move(keywords), "D"});
    };
    const std::string e60(60, 'a');
    const std::string e30(30, 'b');
    const std::string e20(20, 'c');
    EXPECT_EQ(fitted(e60 + "," + e30 + "," + e20).keywords, e60 + "," + e30);
    EXPECT_EQ(fitted(std::string(120, 'x')).keywords, std::string(120, 'x'));
    EXPECT_EQ(fitted(" , ").keywords, "");
    EXPECT_EQ(fitted("a, b").keywords, "a,b");
    const ai::NameFieldTexts same = fitted("a");
    EXPECT_EQ(same.title, "T");
    EXPECT_EQ(same.subtitle, "S");
    EXPECT_EQ(same.short_description, "D");
}

TEST(LocaleListingShape, CleanLocaleListingHintsWhenTheFieldWasEmptied) {
    FastLocalizeInput input;
    input.locale = "de-DE";
    input.source.title = "Photo Editor";
    input.source.keywords = "collage,filter";
    input.english_words = std::make_shared<const EnglishWords>(
        english_word_set(std::vector<std::string>{"photo collage filter"}));

    const CleanedLocaleListing emptied =
        clean_locale_listing(input, {}, {"Fotos", "Bearbeiten", "collage,filter,bild", ""});
    EXPECT_EQ(emptied.listing.keywords, "bild");
    EXPECT_EQ(emptied.hint,
              "After removing words people in this market don't search for (collage, filter), the "
              "keyword field is 4 of 100 characters. Replace them with words in the language of "
              "de-DE and fill the field close to the limit.");

    EXPECT_EQ(clean_locale_listing(input, {}, {"Fotos", "", "bild", ""}).hint, std::nullopt);
    input.store = Store::google;
    EXPECT_EQ(clean_locale_listing(input, {}, {"Fotos", "", "collage", "Fotos"}).hint,
              std::nullopt);
}

TEST(LocaleListingShape, AddedKeywordTerms) {
    EXPECT_THAT(added_keyword_terms("Run, walk", "run,walk,jog"), ElementsAre("jog"));
    EXPECT_THAT(added_keyword_terms(std::nullopt, "a,b,a"), ElementsAre("a", "b", "a"));
    EXPECT_THAT(added_keyword_terms("a", std::nullopt), IsEmpty());
}

TEST(LocaleListingShape, DraftProblemsNameEachFieldOnTheDontTargetList) {
    const std::vector<std::string> avoid{"white noise", "sleep sounds"};
    const ai::NameFieldTexts draft{"Sleep Sounds Pro", "Rest", "sleep sounds,rain", ""};
    const std::vector<std::string> problems =
        draft_problems("en-US", avoid, {}, Store::apple, draft);
    const std::vector<std::string> copy = listing_problems(
        Store::apple, store_locale_listing(Store::apple, "en-US", draft, avoid, {}));
    ASSERT_EQ(problems.size(), copy.size() + 2);
    EXPECT_EQ(problems[copy.size()],
              "the title uses \"sleep sounds\", which is on the don't-target list; leave it out");
    EXPECT_EQ(problems[copy.size() + 1],
              "the keyword field uses \"sleep sounds\", which is on the don't-target list; leave "
              "it out");

    // The domain check fits the keyword field first: the over-long tail entry is not reported.
    const DraftCheck check = draft_domain_check("en-US", avoid, {});
    const std::string long_tail = std::string(95, 'r') + ",white noise";
    const std::vector<std::string> checked = check(Store::apple, {"Calm", "", long_tail, ""});
    EXPECT_THAT(checked, IsEmpty());
    EXPECT_THAT(draft_problems("en-US", avoid, {}, Store::apple, {"Calm", "", long_tail, ""}),
                ElementsAre("the keyword field uses \"white noise\", which is on the "
                            "don't-target list; leave it out"));
}

}  // namespace
}  // namespace vorlaquin::engine
