#include <gtest/gtest.h>

#include <cmath>

#include "vorlaquin/engine/optimizer/app_strength.hpp"
#include "vorlaquin/engine/optimizer/local_phrases.hpp"

namespace vorlaquin::engine {
namespace {

PhraseMetric local_metric(std::string phrase, std::optional<std::uint8_t> volume,
                          std::optional<std::uint8_t> difficulty,
                          std::optional<std::uint32_t> rank = std::nullopt) {
    return {std::move(phrase), volume, difficulty, std::nullopt, rank};
}

std::optional<std::string> picked_of(const LocalPhraseChoice& choice) {
    if (choice.picks.empty()) return std::nullopt;
    return choice.picks.front().second;
}

TEST(LocalPhrases, RankFactorsAndStrength) {
    const std::pair<std::optional<std::uint32_t>, double> factors[] = {
        {1, 1.3}, {10, 1.3}, {11, 1.1}, {30, 1.1}, {31, 1.0}, {std::nullopt, 1.0}};
    for (const auto& [rank, factor] : factors) EXPECT_DOUBLE_EQ(local_rank_factor(rank), factor);
    EXPECT_NEAR(strength_from_counts(Store::apple, 999, std::nullopt, 1), 60.0, 1e-9);
}

TEST(LocalPhrases, PicksByScoreAndGooglePlayPrefersARealLocalPhrase) {
    const std::vector<PhraseMetric> measured{
        local_metric("photo editor", 80, 20), local_metric("foto editor", 30, 20),
        local_metric("bildbearbeitung", 50, std::nullopt), local_metric("fotos", 30, 20)};
    struct Case {
        Store store;
        std::string locale;
        std::vector<std::string> candidates;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        // The core phrase scores 0.6 x 80 x 0.9 = 43.2 against 27 for the local phrase.
        {Store::apple, "de-DE", {"photo editor", "foto editor"}, "photo editor"},
        {Store::google, "de-DE", {"photo editor", "foto editor"}, "foto editor"},
        {Store::google, "de-DE", {"photo editor", "Photo  Editor"}, "photo editor"},
        // No difficulty: never scored, never picked.
        {Store::apple, "de-DE", {"bildbearbeitung"}, std::nullopt},
        // Equal scores: the first in the set.
        {Store::apple, "de-DE", {"fotos", "foto editor"}, "fotos"},
        // In English nothing is same-as-core: the core phrase keeps its full score.
        {Store::google, "en-GB", {"foto editor", "photo editor"}, "photo editor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale + " " + c.candidates.front());
        const std::vector<CandidateSet> sets{{"Photo Editor", c.candidates}};
        const auto choice = pick_local_phrases(sets, c.candidates, measured, {c.store, c.locale, {}, {}});
        EXPECT_EQ(picked_of(choice), c.expected);
        ASSERT_EQ(choice.candidates.size(), 1U);
        EXPECT_EQ(choice.candidates[0].keyword, "Photo Editor");
        EXPECT_EQ(choice.candidates[0].options.size(), c.candidates.size());
    }
}

TEST(LocalPhrases, WinnabilityWeighsTheScoreAndThePhraseListLeadsWithThePicks) {
    rules::WinnabilityTables tables;
    tables.midpoint = 0;
    tables.width = 10;
    tables.ranked_top = 3;
    tables.ranked_within = 10;
    tables.ranked_floor = 0.5;
    const std::vector<PhraseMetric> measured{local_metric("hard", 90, 100),
                                             local_metric("owned", 40, 100, 2),
                                             local_metric("quiet", 0, 10)};
    const std::vector<CandidateSet> sets{{"core", {"hard", "owned"}}, {"other", {"quiet", "unmeasured"}}};
    const std::vector<std::string> all{"hard", "owned", "quiet", "unmeasured"};
    const auto choice = pick_local_phrases(sets, all, measured, {Store::apple, "de-DE", 20.0, tables});
    // "owned" ranks within the top 3: its chance is 1 whatever its difficulty.
    ASSERT_EQ(choice.picks.size(), 2U);
    EXPECT_EQ(choice.picks[0].second, "owned");
    EXPECT_NEAR(*choice.candidates[0].options[1].score, 1.0 * 1.3 * 40 * 0.5, 1e-9);
    EXPECT_EQ(choice.picks[1].second, "quiet");
    EXPECT_FALSE(choice.candidates[1].options[1].score.has_value());
    EXPECT_EQ(choice.phrases,
              (std::vector<std::string>{"owned", "quiet", "hard", "owned", "unmeasured"}));
}

}  // namespace
}  // namespace vorlaquin::engine
