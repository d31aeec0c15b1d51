#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vorlaquin/engine/optimizer/compose.hpp"
#include "vorlaquin/engine/optimizer/locale_listing.hpp"
#include "vorlaquin/engine/optimizer/winnability.hpp"

namespace vorlaquin::engine {
namespace {

using ::testing::ElementsAre;

PhraseMetric fitopt_metric(std::string phrase, std::optional<std::uint8_t> volume,
                           std::optional<std::uint8_t> difficulty,
                           std::optional<std::uint32_t> rank = std::nullopt) {
    return PhraseMetric{std::move(phrase), volume, difficulty, std::nullopt, rank};
}

// chance(d) = 1 / (e^(d/10) + 1): 29 gives 0.052, 23 gives 0.091, 21 gives 0.109, 0 gives 0.5.
OptimizerDoc fitopt_doc(std::vector<PhraseMetric> measured) {
    OptimizerDoc doc = fresh_optimizer_doc(3, Store::apple);
    doc.state.current.locale = "en-US";
    doc.measured = std::move(measured);
    doc.strength = 0;
    rules::WinnabilityTables tables;
    tables.midpoint = 0;
    tables.width = 10;
    doc.winnability = tables;
    return doc;
}

std::optional<std::string> fitopt_keywords(const OptimizerDoc& doc, const ai::NameFieldTexts& draft,
                                           Store store = Store::apple) {
    return fit_option_listing(doc, store, "en-US", draft, {}, {}).keywords;
}

TEST(ComposeFit, RankedWordsTheListingDroppedGoFirst) {
    OptimizerDoc doc = fitopt_doc({fitopt_metric("Photos", 40, 30, 5),
                                   fitopt_metric("collage maker", 40, 30, 3),
                                   fitopt_metric("sticker app", 40, 30, 51)});
    doc.winnability.reset();
    // "Photos" is covered by the title word "photo"; a rank of 51 does not count.
    EXPECT_EQ(fitopt_keywords(doc, {"Photo Editor", "", "filter", ""}), "collage,maker,filter");
    // Added words alone over the limit: every old entry goes, the field stays over 100.
    const std::string long_word(101, 'z');
    doc.measured = {fitopt_metric(long_word, 40, 30, 1)};
    EXPECT_EQ(fitopt_keywords(doc, {"Photo Editor", "", "filter", ""}), long_word);
    // Without ranked phrases the shaped listing stays.
    doc.measured = {fitopt_metric("collage maker", 40, 30)};
    EXPECT_EQ(fitopt_keywords(doc, {"Photo Editor", "", "filter, blend", ""}), "filter,blend");
}

TEST(ComposeFit, EntriesServingOnlyHopelessPhrasesMakeRoomForWinnableWords) {
    const OptimizerDoc doc = fitopt_doc({fitopt_metric("yoga mat", 50, 29),
                                         fitopt_metric("yoga class", 50, 23),
                                         fitopt_metric("pilates studio", 50, 23),
                                         fitopt_metric("pilates home", 50, 21)});
    EXPECT_EQ(fitopt_keywords(doc, {"Fit Body", "", "yoga,pilates,zumba", ""}),
              "pilates,zumba,home");

    OptimizerDoc unknown = doc;
    unknown.state.keywords_unknown = true;
    EXPECT_EQ(fitopt_keywords(unknown, {"Fit Body", "", "yoga,pilates,zumba", ""}),
              "yoga,pilates,zumba");
    OptimizerDoc no_model = doc;
    no_model.strength.reset();
    EXPECT_EQ(fitopt_keywords(no_model, {"Fit Body", "", "yoga,pilates,zumba", ""}),
              "yoga,pilates,zumba");
    // Every entry removed and nothing to add: the field stays, empty.
    const OptimizerDoc hopeless = fitopt_doc({fitopt_metric("yoga mat", 50, 29)});
    EXPECT_EQ(fitopt_keywords(hopeless, {"Mat Fit", "", "yoga", ""}), "");
}

TEST(ComposeFit, RefillTakesExactlyTheLimitAndSkipsOneCharacterMore) {
    const std::string c14(14, 'c');
    const std::string d13(13, 'd');
    const OptimizerDoc doc =
        fitopt_doc({fitopt_metric(c14, 90, 0), fitopt_metric(d13, 80, 0), fitopt_metric("ee", 1, 0)});
    const std::string base = std::string(45, 'a') + "," + std::string(40, 'b');  // 86 characters
    EXPECT_EQ(fitopt_keywords(doc, {"Acme", "", base, ""}), base + "," + d13);
}

TEST(ComposeFit, GooglePlayTakesTheStoreShapeOnly) {
    const OptimizerDoc doc = fitopt_doc({fitopt_metric("collage maker", 40, 0, 1)});
    const ai::NameFieldTexts draft{"Photo Editor", "Sub", "kw", "Make collages"};
    const rules::Listing fitted = fit_option_listing(doc, Store::google, "en-US", draft, {}, {});
    const rules::Listing shaped = store_locale_listing(Store::google, "en-US", draft, {}, {});
    EXPECT_EQ(fitted.title, shaped.title);
    EXPECT_EQ(fitted.short_description, shaped.short_description);
    EXPECT_FALSE(fitted.keywords.has_value());
}

TEST(ComposeFit, ComposedOptionsAreNumberedFromTheNextOption) {
    OptimizerDoc doc = fitopt_doc({});
    doc.state.current.title = "Photo Editor";
    std::vector<ai::ComposeOption> answer(2);
    answer[0].draft = {"Photo Editor", "Edit", "a", ""};
    answer[1].draft = {"Photo Studio", "Edit", "b", ""};
    doc.next_option = 4;
    std::vector<ListingOption> options = build_composed_options(doc, Store::apple, "en-US", answer,
                                                                {}, {});
    ASSERT_EQ(options.size(), 2u);
    EXPECT_EQ(options[0].id, "opt-4");
    EXPECT_EQ(options[1].label, "Option 5");
    EXPECT_EQ(options[1].listing.title, "Photo Studio");
    EXPECT_FALSE(options[0].recommended);
    doc.next_option = 0;
    options = build_composed_options(doc, Store::apple, "en-US", answer, {}, {});
    EXPECT_EQ(options[0].id, "opt-1");
    EXPECT_EQ(options[1].id, "opt-2");
}

TEST(ComposeFit, JoinDirections) {
    EXPECT_EQ(join_directions(" focus on sleep ", "calm"), "focus on sleep\n\ncalm");
    EXPECT_EQ(join_directions(" focus ", std::nullopt), "focus");
    EXPECT_EQ(join_directions("  ", "calm"), "calm");
    EXPECT_EQ(join_directions(std::nullopt, std::nullopt), std::nullopt);
}

rules::WinnabilityTables winopt_tables() {
    rules::WinnabilityTables t;
    t.midpoint = 10;
    t.width = 8;
    t.ranked_top = 3;
    t.ranked_within = 10;
    t.ranked_floor = 0.3;
    return t;
}

TEST(Winnability, ChanceFollowsTheCurveAndTheRankedFloor) {
    const rules::WinnabilityTables t = winopt_tables();
    EXPECT_DOUBLE_EQ(phrase_win_chance(fitopt_metric("a", 1, 40), 30, t), 0.5);
    rules::WinnabilityTables wide = t;
    wide.width = 30;
    EXPECT_GT(phrase_win_chance(fitopt_metric("a", 1, 60), 30, wide),
              phrase_win_chance(fitopt_metric("a", 1, 60), 30, t));
    EXPECT_EQ(phrase_win_chance(fitopt_metric("a", 1, 90, 3), 30, t), 1.0);
    const double curve = phrase_win_chance(fitopt_metric("a", 1, 90), 30, t);
    EXPECT_LT(curve, 0.3);
    EXPECT_EQ(phrase_win_chance(fitopt_metric("a", 1, 90, 4), 30, t), 0.3);
    EXPECT_EQ(phrase_win_chance(fitopt_metric("a", 1, 90, 8), 30, t), 0.3);
    EXPECT_EQ(phrase_win_chance(fitopt_metric("a", 1, 90, 11), 30, t), curve);
    const double easy = phrase_win_chance(fitopt_metric("a", 1, 30), 30, t);
    EXPECT_GT(easy, 0.6);
    EXPECT_EQ(phrase_win_chance(fitopt_metric("a", 1, 30, 8), 30, t), easy);
}

TEST(Winnability, WinnablePhrasesOrderByVolumeTimesChance) {
    OptimizerDoc doc = fitopt_doc({fitopt_metric("zeta", 40, 0), fitopt_metric("alpha", 40, 0),
                                   fitopt_metric("big", 90, 0), fitopt_metric("none", 0, 0),
                                   fitopt_metric("novol", std::nullopt, 0),
                                   fitopt_metric("nodiff", 50, std::nullopt)});
    std::vector<std::string> names;
    for (const WinPair& pair : winnable_phrases(doc)) names.push_back(pair.phrase->phrase);
    EXPECT_THAT(names, ElementsAre("big", "alpha", "zeta"));
    doc.winnability.reset();
    EXPECT_TRUE(winnable_phrases(doc).empty());

    const PhraseMetric a = fitopt_metric("a", std::nullopt, 0);
    const PhraseMetric b = fitopt_metric("b", 10, 0);
    const PhraseMetric c = fitopt_metric("c", 30, 0);
    std::vector<WinPair> pairs{{&a, 1}, {&b, 1}, {&c, 1}};
    order_by_volume(pairs);
    EXPECT_EQ(pairs[0].phrase, &c);
    EXPECT_EQ(pairs[2].phrase, &a);

    std::vector<PhraseScore> scores{{"b", 1, 2.0}, {"a", 1, 2.0}, {"c", 1, 5.0}};
    order_phrase_scores(scores);
    EXPECT_EQ(scores[0].phrase, "c");
    EXPECT_EQ(scores[1].phrase, "a");
}

ListingOption winopt_option(double value, double gain) {
    ListingOption option;
    option.reach = value;
    option.reach_delta = gain;
    return option;
}

TEST(Winnability, RecommendedOptionNeedsGainAndToBeatTheBaseline) {
    const std::vector<ListingOption> options{winopt_option(100, -1), winopt_option(90, 2),
                                             winopt_option(95, 0), winopt_option(95, 1)};
    // A preferred option with a negative gain falls back; equal values: the later one.
    EXPECT_EQ(pick_recommended_option(nullptr, options, true, 0), 3u);
    EXPECT_EQ(pick_recommended_option(nullptr, options, true, 1), 1u);
    EXPECT_EQ(pick_recommended_option(nullptr, options, false, 1), 3u);
    const std::vector<ListingOption> losing{winopt_option(100, -1)};
    EXPECT_EQ(pick_recommended_option(nullptr, losing, false, 0), std::nullopt);

    const ListingOption baseline = winopt_option(120.4, 0);
    const std::vector<ListingOption> close{winopt_option(120.3, 1), winopt_option(120.6, 1)};
    EXPECT_EQ(pick_recommended_option(&baseline, close, true, 0), 1u);
    const std::vector<ListingOption> below{winopt_option(120.3, 1)};
    EXPECT_EQ(pick_recommended_option(&baseline, below, false, 0), std::nullopt);
    const ListingOption losing_baseline = winopt_option(500, -3);
    EXPECT_EQ(pick_recommended_option(&losing_baseline, below, false, 0), 0u);
}

}  // namespace
}  // namespace vorlaquin::engine
