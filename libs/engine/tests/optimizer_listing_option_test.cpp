#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vorlaquin/engine/optimizer/listing_option.hpp"

namespace vorlaquin::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using OptCov = CoverageField;

PhraseMetric optbuild_metric(std::string phrase, std::optional<std::uint8_t> volume,
                             std::optional<std::uint8_t> difficulty,
                             std::optional<std::uint32_t> rank = std::nullopt) {
    return PhraseMetric{.phrase = std::move(phrase),
                        .volume = volume,
                        .difficulty = difficulty,
                        .popularity = std::nullopt,
                        .rank = rank};
}

rules::WinnabilityTables optbuild_tables() {
    rules::WinnabilityTables t;
    t.midpoint = 0;
    t.width = 10;
    t.ranked_top = 1;
    t.ranked_within = 10;
    t.ranked_floor = 0.5;
    return t;
}

// Live App Store listing: "photo editor" in the title (reach 60 x 0.8 x 1.0 = 48), "collage" in
// the keyword field only (30 x 0.9 x 0.5 = 13.5); "filters" has no volume and covers nothing.
OptimizerDoc optbuild_doc() {
    OptimizerDoc doc = fresh_optimizer_doc(7, Store::apple);
    doc.state.current.locale = "en-US";
    doc.state.current.title = "Photo Editor";
    doc.state.current.subtitle = "Pro tools";
    doc.state.current.keywords = "collage,filters";
    doc.state.current.description = "Edit your photos.";
    doc.measured = {optbuild_metric("photo editor", 60, 40),
                    optbuild_metric("collage", 30, 20, 1u), optbuild_metric("filters", std::nullopt, 50)};
    return doc;
}

rules::Listing optbuild_title_only(std::string title) {
    rules::Listing l;
    l.locale = "en-US";
    l.title = std::move(title);
    return l;
}

double optbuild_logistic(double d) { return 1.0 / (1.0 + std::exp((d - 50.0) / 10.0)); }

TEST(ListingOptionBuild, TitleOnlyOptionIsMeasuredWithTheLiveFields) {
    OptimizerDoc doc = optbuild_doc();
    doc.strength = 50;
    doc.winnability = optbuild_tables();
    const rules::Listing given = optbuild_title_only("Collage Maker");
    const ListingOption o = build_listing_option(doc, given, "opt-2", "Option 2", "why", true);

    EXPECT_EQ(o.id, "opt-2");
    EXPECT_EQ(o.label, "Option 2");
    EXPECT_EQ(o.rationale, "why");
    EXPECT_TRUE(o.custom);
    EXPECT_FALSE(o.recommended);
    // The stored listing is the given one alone.
    EXPECT_EQ(o.listing.title, "Collage Maker");
    EXPECT_FALSE(o.listing.keywords.has_value());
    EXPECT_FALSE(o.listing.subtitle.has_value());
    EXPECT_THAT(o.problems, IsEmpty());

    // "collage" now sits in the title (30 x 0.9 x 1.0); "photo editor" is lost.
    EXPECT_DOUBLE_EQ(o.reach, 27.0);
    EXPECT_DOUBLE_EQ(o.reach_delta, 27.0 - 62.0);
    EXPECT_DOUBLE_EQ(o.difficulty, 20.0);
    EXPECT_DOUBLE_EQ(o.difficulty_delta, 20.0 - 30.0);
    ASSERT_TRUE(o.expected_reach.has_value());
    EXPECT_DOUBLE_EQ(*o.expected_reach, 27.0);  // ranked first: chance 1
    const double live_expected = 48.0 * optbuild_logistic(40) + 13.5;
    ASSERT_TRUE(o.expected_reach_delta.has_value());
    EXPECT_DOUBLE_EQ(*o.expected_reach_delta, 27.0 - std::round(live_expected));

    ASSERT_EQ(o.phrases.size(), 3u);
    const OptionPhrase& editor = o.phrases[0];
    EXPECT_EQ(editor.phrase, "photo editor");
    EXPECT_EQ(editor.volume, 60);
    EXPECT_THAT(editor.fields, IsEmpty());
    EXPECT_EQ(editor.covered_by, OptCov::none);
    EXPECT_EQ(editor.chance, 73);  // 0.731 of the logistic
    const OptionPhrase& collage = o.phrases[1];
    EXPECT_THAT(collage.fields, ElementsAre(OptCov::title));
    EXPECT_EQ(collage.covered_by, OptCov::title);
    EXPECT_FALSE(collage.words_split);
    EXPECT_EQ(collage.rank, 1u);
    EXPECT_EQ(collage.chance, 100);
    // A difficulty without a volume: a chance, but no coverage.
    const OptionPhrase& filters = o.phrases[2];
    EXPECT_THAT(filters.fields, IsEmpty());
    EXPECT_EQ(filters.covered_by, OptCov::none);
    EXPECT_FALSE(filters.words_split);
    EXPECT_EQ(filters.chance, 50);
}

TEST(ListingOptionBuild, WithoutAModelNoChanceOrExpectedReach) {
    for (int which = 0; which < 2; ++which) {
        OptimizerDoc doc = optbuild_doc();
        if (which == 0) doc.strength = 50;
        else doc.winnability = optbuild_tables();
        const ListingOption o =
            build_listing_option(doc, optbuild_title_only("Photo Editor"), "opt-1", "Option 1",
                                 "", false);
        EXPECT_FALSE(o.expected_reach.has_value());
        EXPECT_FALSE(o.expected_reach_delta.has_value());
        for (const auto& p : o.phrases) EXPECT_FALSE(p.chance.has_value()) << p.phrase;
        EXPECT_DOUBLE_EQ(o.reach, 61.5);
        EXPECT_DOUBLE_EQ(o.reach_delta, 0.0);
        EXPECT_DOUBLE_EQ(o.difficulty, 30.0);
    }
}

TEST(ListingOptionBuild, PrivateKeywordFieldShowsCoverageButAddsNoReach) {
    struct Case {
        bool keywords_unknown;
        double reach;
        double reach_delta;
    };
    // The option keeps the live keyword field and drops "photo editor" from the title.
    for (const Case c : {Case{false, 13.5, 14.0 - 62.0}, Case{true, 0.0, 0.0 - 48.0}}) {
        OptimizerDoc doc = optbuild_doc();
        doc.state.keywords_unknown = c.keywords_unknown;
        const ListingOption o =
            build_listing_option(doc, optbuild_title_only("Snap Studio"), "opt-1", "x", "", false);
        EXPECT_DOUBLE_EQ(o.reach, c.reach);
        EXPECT_DOUBLE_EQ(o.reach_delta, c.reach_delta);
        ASSERT_EQ(o.phrases.size(), 3u);
        EXPECT_THAT(o.phrases[1].fields, ElementsAre(OptCov::keywords));
        EXPECT_EQ(o.phrases[1].covered_by, OptCov::keywords);
    }
}

TEST(ListingOptionBuild, DeltasRoundEachSideFirst) {
    OptimizerDoc doc = fresh_optimizer_doc(3, Store::apple);
    doc.state.current.locale = "en-US";
    doc.state.current.keywords = "bbb";
    doc.measured = {optbuild_metric("aaa", 25, 0), optbuild_metric("bbb", 31, 40)};
    rules::Listing given;
    given.locale = "en-US";
    given.keywords = "aaa";
    const ListingOption o = build_listing_option(doc, given, "opt-1", "x", "", false);
    // 12.5 against 12.4: 13 - 12, where the unrounded difference would give 0.
    EXPECT_DOUBLE_EQ(o.reach, 12.5);
    EXPECT_DOUBLE_EQ(o.reach_delta, 1.0);
    EXPECT_DOUBLE_EQ(o.difficulty_delta, -40.0);
}

TEST(ListingOptionBuild, NoMeasuredPhrases) {
    OptimizerDoc doc = optbuild_doc();
    doc.measured.clear();
    doc.strength = 10;
    doc.winnability = optbuild_tables();
    const ListingOption o =
        build_listing_option(doc, optbuild_title_only("Anything"), "opt-1", "x", "", false);
    EXPECT_DOUBLE_EQ(o.reach, 0.0);
    EXPECT_DOUBLE_EQ(o.difficulty, 0.0);
    EXPECT_THAT(o.phrases, IsEmpty());
    EXPECT_EQ(o.expected_reach, 0.0);
    EXPECT_EQ(o.expected_reach_delta, 0.0);
}

TEST(ListingOptionMeasure, ChanceRuleAndSplitWords) {
    RankModel model{.strength = 50, .tables = optbuild_tables()};
    struct Case {
        std::optional<std::uint32_t> rank;
        double difficulty;
        double chance;
    };
    for (const Case c : {Case{std::nullopt, 70, optbuild_logistic(70)}, Case{1u, 99, 1.0},
                         Case{2u, 90, 0.5}, Case{10u, 90, 0.5}, Case{11u, 90, optbuild_logistic(90)},
                         Case{3u, 30, optbuild_logistic(30)}}) {
        EXPECT_DOUBLE_EQ(phrase_rank_chance(c.difficulty, c.rank, model), c.chance)
            << c.difficulty;
    }
    // A floor that is not a number leaves the logistic.
    model.tables.ranked_floor = std::nan("");
    EXPECT_DOUBLE_EQ(phrase_rank_chance(90, 5u, model), optbuild_logistic(90));

    rules::Listing listing;
    listing.locale = "en-US";
    listing.title = "Photo Editor";
    listing.keywords = "collage,scrapbook maker";
    const std::vector<PhraseMetric> measured = {optbuild_metric("photo collage", 40, 0),
                                                optbuild_metric("scrapbook maker", 40, 0),
                                                optbuild_metric("photo editor", 40, 0)};
    const auto apple = measure_listing(Store::apple, listing, measured, std::nullopt);
    ASSERT_EQ(apple.phrases.size(), 3u);
    EXPECT_THAT(apple.phrases[0].fields, ElementsAre(OptCov::title, OptCov::keywords));
    EXPECT_EQ(apple.phrases[0].covered_by, OptCov::keywords);
    EXPECT_TRUE(apple.phrases[0].words_split);  // spread over two fields
    EXPECT_TRUE(apple.phrases[1].words_split);  // several words in the keyword field
    EXPECT_FALSE(apple.phrases[2].words_split);

    listing.keywords.reset();
    listing.short_description = "collage";
    const auto google = measure_listing(Store::google, listing, measured, std::nullopt);
    EXPECT_EQ(google.phrases[0].covered_by, OptCov::short_description);
    EXPECT_FALSE(google.phrases[0].words_split);
}

TEST(ListingOptionProblems, FindingsBecomeTexts) {
    rules::Listing google;
    google.locale = "en-US";
    google.title = std::string(31, 'a');
    google.subtitle = "Sub";
    EXPECT_THAT(listing_problems(Store::google, google),
                ElementsAre("title is 31 characters (max 30)",
                            "subtitle is not used by this store"));

    rules::Listing apple;
    apple.locale = "en-US";
    apple.title = "Notes";
    apple.subtitle = "App Store notes";
    apple.keywords = "notes, ideas,,todo";
    // Repeated words are named folded and singular.
    EXPECT_THAT(listing_problems(Store::apple, apple),
                ElementsAre("remove spaces after commas in the keyword field",
                            "the keyword field has an empty entry",
                            "\"note\" in the subtitle repeats the title",
                            "\"app store\" in the subtitle names a store; store review refuses that"));
}

}  // namespace
}  // namespace vorlaquin::engine
