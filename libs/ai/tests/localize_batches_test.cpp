#include "vorlaquin/ai/localize_batches.hpp"

#include <gtest/gtest.h>

#include <set>

#include "vorlaquin/rules/action_key.hpp"
#include "vorlaquin/rules/markets.hpp"

namespace vorlaquin::ai {
namespace {

std::vector<std::string> batch_test_phrases(std::size_t n) {
    std::vector<std::string> phrases;
    for (std::size_t i = 0; i < n; ++i) phrases.push_back("p" + std::to_string(i));
    return phrases;
}

std::vector<MarketSearch> batch_test_markets(std::size_t m) {
    std::vector<MarketSearch> markets;
    for (std::size_t i = 0; i < m; ++i) markets.push_back({"m" + std::to_string(i), "en", false});
    return markets;
}

struct BatchPlanCase {
    std::size_t phrases;
    std::size_t markets;
    // (phrases, markets) of every batch, in plan order.
    std::vector<std::pair<std::size_t, std::size_t>> shape;
};

TEST(LocalizeBatchPlan, BalancedBatchesCoverEveryPairOnce) {
    const std::vector<BatchPlanCase> cases{
        {40, 3, {{40, 1}, {40, 1}, {40, 1}}},
        {39, 3, {{39, 1}, {39, 1}, {39, 1}}},
        {100, 2, {{34, 1}, {34, 1}, {32, 1}, {34, 1}, {34, 1}, {32, 1}}},
        {80, 1, {{40, 1}, {40, 1}}},
        {41, 1, {{21, 1}, {20, 1}}},
        {10, 9, {{10, 3}, {10, 3}, {10, 3}}},
        {10, 5, {{10, 3}, {10, 2}}},
        {1, 45, {{1, 23}, {1, 22}}},
        {20, 1, {{20, 1}}},
        {0, 3, {}},
        {5, 0, {}},
    };
    for (const auto& c : cases) {
        const auto phrases = batch_test_phrases(c.phrases);
        const auto markets = batch_test_markets(c.markets);
        const auto batches = plan_keyword_localize_batches(phrases, markets);
        std::vector<std::pair<std::size_t, std::size_t>> shape;
        std::set<std::pair<std::string, std::string>> pairs;
        for (const auto& batch : batches) {
            shape.emplace_back(batch.phrases.size(), batch.markets.size());
            EXPECT_LE(batch.phrases.size() * batch.markets.size(), 40U);
            for (const auto& p : batch.phrases) {
                for (const auto& m : batch.markets) pairs.emplace(p, m.country);
            }
        }
        EXPECT_EQ(shape, c.shape) << c.phrases << " x " << c.markets;
        EXPECT_EQ(pairs.size(), c.phrases * c.markets);
    }
    // With several markets and many phrases, batches are grouped by market, chunks in order.
    const auto batches = plan_keyword_localize_batches(batch_test_phrases(100), batch_test_markets(2));
    EXPECT_EQ(batches[2].markets[0].country, "m0");
    EXPECT_EQ(batches[3].markets[0].country, "m1");
    EXPECT_EQ(batches[3].phrases.front(), "p0");
    EXPECT_EQ(batches[2].phrases.front(), "p68");
}

TEST(LocalizeBatchPlan, MarketSearchLanguage) {
    rules::MarketInfo gb_locale;
    gb_locale.country = "in";
    gb_locale.searchLanguage = "hi";
    gb_locale.keywordLocale = "en-GB";
    EXPECT_EQ(market_search_language(gb_locale), (MarketSearch{"in", "en-GB", true}));

    rules::MarketInfo plain;
    plain.country = "us";
    plain.searchLanguage = "en";
    EXPECT_EQ(market_search_language(plain), (MarketSearch{"us", "en", false}));
    plain.englishSearch = true;
    EXPECT_TRUE(market_search_language(plain).english);
}

TEST(LocalizeBatchResults, FailMergeJoinAndPair) {
    const std::vector<MarketSearch> markets{{"us", "en", true}, {"de", "de", false}};
    EXPECT_EQ(join_upper(markets), "US, DE");
    EXPECT_EQ(join_upper({}), "");

    AiError error;
    error.kind = AiErrorKind::timeout;
    const LocalizeBatchResult failed = fail_localize_batch({"a", "b"}, markets, error);
    ASSERT_EQ(failed.failures.size(), 4U);
    EXPECT_TRUE(failed.rows.empty());
    EXPECT_EQ(failed.failures[1].phrase, "a");
    EXPECT_EQ(failed.failures[1].country, "de");
    EXPECT_EQ(failed.failures[2].phrase, "b");
    EXPECT_EQ(failed.failures[3].message, ai_error_message(error));
    EXPECT_EQ(fail_localize_batch({}, markets, error), LocalizeBatchResult{});

    LocalizeBatchResult first{{{"a", "us", "x"}}, {{"b", "us", "m"}}};
    LocalizeBatchResult second{{{"c", "de", "y"}}, {{"d", "de", "n"}}};
    const LocalizeBatchResult merged = merge_localize_halves(first, second);
    EXPECT_EQ(merged.rows, (std::vector<LocalizedKeywordRow>{{"a", "us", "x"}, {"c", "de", "y"}}));
    EXPECT_EQ(merged.failures.back().phrase, "d");

    const auto pairs = pair_phrases_with_markets(markets, {"Photo  Edit"}, {"extra"}, "gb");
    ASSERT_EQ(pairs.size(), 2U);
    EXPECT_EQ(pairs[0].country, "us");
    EXPECT_EQ(pairs[0].normalized, rules::normalize_phrase("Photo  Edit"));
    EXPECT_EQ(pairs[1], (PhraseMarketPair{"extra", "gb", rules::normalize_phrase("extra")}));
}

}  // namespace
}  // namespace vorlaquin::ai
