#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vorlaquin/engine/optimizer/localize_fast.hpp"

namespace vorlaquin::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

rules::Listing fastloc_listing(std::string locale, std::optional<std::string> title,
                               std::optional<std::string> subtitle = std::nullopt,
                               std::optional<std::string> keywords = std::nullopt) {
    rules::Listing listing;
    listing.locale = std::move(locale);
    listing.title = std::move(title);
    listing.subtitle = std::move(subtitle);
    listing.keywords = std::move(keywords);
    return listing;
}

FastLocalizeInput fastloc_input(std::string locale) {
    FastLocalizeInput input;
    input.locale = std::move(locale);
    input.source = fastloc_listing("en-US", "Photo Editor", "Edit your pictures", "collage,filter");
    input.english_words = std::make_shared<const EnglishWords>(english_word_set(
        std::vector<std::string>{"photo edit your picture collage filter"}));
    return input;
}

TEST(FastLocalize, LiveLocalTitleStaysAgainstCopiedSourceWording) {
    struct Case {
        const char* locale;
        const char* live_title;
        const char* candidate_title;
        const char* expected;
    };
    const Case cases[] = {
        // Only source words the live title lacks: the live title comes back.
        {"de-DE", "Fotos Bearbeiten", "Photo Editor", "Fotos Bearbeiten"},
        // The live title is itself the source copied over: the candidate stands.
        {"de-DE", "Photo Editor", "Photo Editor", "Photo Editor"},
        {"de-DE", "Fotos Bearbeiten", "Foto Editor", "Foto Editor"},
        // English locales take the candidate whatever the live copy says; "eng" is no English.
        {"en-GB", "Fotos Bearbeiten", "Photo Editor", "Photo Editor"},
        {"EN_au", "Fotos Bearbeiten", "Photo Editor", "Photo Editor"},
        {"eng-US", "Fotos Bearbeiten", "Photo Editor", "Fotos Bearbeiten"},
    };
    for (const Case& c : cases) {
        FastLocalizeInput input = fastloc_input(c.locale);
        input.live_listing = fastloc_listing(c.locale, c.live_title);
        const rules::Listing out =
            fast_localize(fastloc_listing(c.locale, c.candidate_title), input);
        EXPECT_EQ(out.title, c.expected) << c.locale << " " << c.candidate_title;
    }
}

TEST(FastLocalize, BrandBeforeTheColonIsNoCopiedWording) {
    FastLocalizeInput input = fastloc_input("de-DE");
    input.source.title = "Acme: Photo Editor";
    input.live_listing = fastloc_listing("de-DE", "Acme: Fotos");
    // A title made only of the brand is never a copy, so the candidate stands.
    EXPECT_EQ(fast_localize(fastloc_listing("de-DE", "Acme"), input).title, "Acme");
    EXPECT_EQ(fast_localize(fastloc_listing("de-DE", "Acme: Photo Editor"), input).title,
              "Acme: Fotos");
}

TEST(FastLocalize, GooglePlayKeepsEveryFieldButTheNames) {
    FastLocalizeInput input = fastloc_input("de-DE");
    input.store = Store::google;
    input.live_listing = fastloc_listing("de-DE", "Fotos Bearbeiten");
    rules::Listing candidate = fastloc_listing("de-DE", "Photo Editor", std::nullopt, "best,best");
    candidate.short_description = "Photo editor";
    const rules::Listing out = fast_localize(candidate, input);
    EXPECT_EQ(out.title, "Fotos Bearbeiten");
    EXPECT_EQ(out.keywords, "best,best");
    EXPECT_EQ(out.short_description, "Photo editor");
}

TEST(FastLocalize, KeywordFieldDropsUntranslatedEntriesAndFillsFromCandidates) {
    FastLocalizeInput input = fastloc_input("de-DE");
    input.candidates = {"bild bearbeiten", "photo collage"};
    const rules::Listing out = fast_localize(
        fastloc_listing("de-DE", "Fotos", "Bilder schneiden", "collage,filter,fotobuch"), input);
    // "collage" and "filter" are English source words; "photo collage" is an English candidate.
    EXPECT_EQ(out.keywords, "fotobuch,bild,bearbeiten");
}

TEST(FastLocalize, WithoutALiveListingTheKeywordPipelineStillRuns) {
    FastLocalizeInput input = fastloc_input("fr-FR");
    const rules::Listing out =
        fast_localize(fastloc_listing("fr-FR", "Photo Editor", "Retouche", "Best,retouche,montage"),
                      input);
    EXPECT_EQ(out.title, "Photo Editor");
    EXPECT_EQ(out.keywords, "montage");
}

TEST(FastLocalize, RequiredWordsStayWhileOtherEntriesLeaveFromTheEnd) {
    FastLocalizeInput input = fastloc_input("en-US");
    input.required_phrases = {"photo montage", "sketch"};
    // 12 entries of 8 characters.
    std::string field;
    for (int i = 0; i < 12; ++i) {
        field += (field.empty() ? "entry" : ",entry") + std::string(1, char('a' + i)) + "xx";
    }
    const rules::Listing out = fast_localize(fastloc_listing("en-US", "Photo Editor", "", field), input);
    const std::vector<std::string> kept = split_keyword_entries(out.keywords);
    ASSERT_GE(kept.size(), 2u);
    EXPECT_EQ(kept[0], "montage");
    EXPECT_EQ(kept[1], "sketch");
    EXPECT_LE(keyword_field_length(kept), 100u);
    // 122 characters at first: three entries leave from the end.
    EXPECT_EQ(kept.back(), "entryixx");
    EXPECT_EQ(kept.size(), 2u + 9u);
}

TEST(FastLocalize, FillCandidatesThatOverflowAreRejectedAndShorterOnesStillTried) {
    FastLocalizeInput input = fastloc_input("en-US");
    const std::string long_word(60, 'q');
    input.candidates = {long_word, "zz"};
    const std::string base = std::string(45, 'a') + "," + std::string(45, 'b');  // 91 characters
    const rules::Listing out =
        fast_localize(fastloc_listing("en-US", "Photo Editor", std::nullopt, base), input);
    EXPECT_EQ(out.keywords, base + ",zz");
}

TEST(FastLocalize, CharactersNotBytesCountAgainstTheLimit) {
    FastLocalizeInput input = fastloc_input("en-US");
    std::string accented;
    for (int i = 0; i < 50; ++i) accented += "é";
    std::string second;
    for (int i = 0; i < 49; ++i) second += "ü";
    const std::string hundred = accented + "," + second;  // 50 + 1 + 49 characters
    const rules::Listing out =
        fast_localize(fastloc_listing("en-US", "Photo Editor", std::nullopt, hundred), input);
    EXPECT_EQ(out.keywords, hundred);
}

TEST(CleanKeywordField, DropsRepeatsBlockedWordsAndBest) {
    struct Case {
        const char* field;
        std::vector<std::string> blocked;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"fotos, foto, bild", {}, "fotos,bild"},
        {"Best,bests,fotos", {}, "fotos"},
        {"fotos best app,bild", {}, "fotos app,bild"},
        {"free fotos,bild", {"Free"}, "fotos,bild"},
        {"schnitt,Schnitt", {}, "schnitt"},
        // Every word repeats the title or the subtitle: the field goes.
        {"kamera, filter", {}, std::nullopt},
        {" , ,", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        const rules::Listing out = clean_keyword_field(
            fastloc_listing("de-DE", "Kamera", "Filter", c.field), c.blocked);
        EXPECT_EQ(out.keywords, c.expected) << c.field;
        EXPECT_EQ(out.title, "Kamera");
    }
    EXPECT_FALSE(clean_keyword_field(fastloc_listing("de-DE", "x"), {}).keywords.has_value());
}

TEST(FastLocalizeTexts, SmallOperations) {
    EXPECT_THAT(split_keyword_entries(std::optional<std::string>(" a , ,b,")), ElementsAre("a", "b"));
    EXPECT_THAT(split_keyword_entries(std::optional<std::string>()), IsEmpty());
    EXPECT_EQ(join_present({std::nullopt, "a", "", "b"}), "a  b");
    EXPECT_THAT(title_brand_prefix(fastloc_listing("en", "Acme: Photo: Editor")), ElementsAre("Acme"));
    EXPECT_THAT(title_brand_prefix(fastloc_listing("en", ": Photo")), ElementsAre(""));
    EXPECT_THAT(title_brand_prefix(fastloc_listing("en", "Acme - Photo")), IsEmpty());

    FastLocalizeInput input = fastloc_input("de-DE");
    input.tracked_labels = {"sleep sounds"};
    EXPECT_EQ(source_word_index(input).tokens,
              (std::vector<std::string>{"photo", "editor", "edit", "your", "picture", "collage",
                                        "filter", "sleep", "sound"}));

    const ai::NameFieldTexts texts{" Name ", " Sub ", " a,b ", " Short "};
    const rules::Listing apple = listing_from_locale_texts(false, "de-DE", texts);
    EXPECT_EQ(apple.title, "Name");
    EXPECT_EQ(apple.subtitle, "Sub");
    EXPECT_EQ(apple.keywords, "a,b");
    EXPECT_FALSE(apple.short_description.has_value());
    const rules::Listing google = listing_from_locale_texts(true, "de-DE", {"Name", "Sub", "a", " "});
    EXPECT_FALSE(google.subtitle.has_value());
    EXPECT_FALSE(google.keywords.has_value());
    EXPECT_FALSE(google.short_description.has_value());

    const std::vector<std::string> phrases{"", "photo editors", "music"};
    EXPECT_EQ(find_contained_phrase("Best Photo Editor app", phrases), "photo editors");
    EXPECT_EQ(find_contained_phrase("editor photo", phrases), std::nullopt);
    EXPECT_THAT(entries_without_phrases("photo editor, music box ,video,", phrases),
                ElementsAre("video"));
}

}  // namespace
}  // namespace vorlaquin::engine
