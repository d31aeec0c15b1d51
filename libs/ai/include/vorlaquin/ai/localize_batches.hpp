// Keyword localization in batches: the target markets as the prompts describe them, the plan that
// splits phrases × markets into requests of at most 40 pairs, and the helpers that keep a batch's
// results together when it fails or is split in halves. Pure functions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/ai/error.hpp"

namespace vorlaquin::rules {
struct MarketInfo;
}

namespace vorlaquin::ai {

// One target market: its lower-case country code, the locale searches there are written in, and
// whether they are written in English.
struct MarketSearch {
    std::string country;
    std::string language;
    bool english = false;
    friend bool operator==(const MarketSearch&, const MarketSearch&) = default;
};

// The market as a keyword prompt describes it: the keyword locale when the entry has one, else the
// search language; English when the entry says so, or when its keyword locale's language is "en".
MarketSearch market_search_language(const rules::MarketInfo& market);

// Phrase-market pairs one request carries at most.
inline constexpr std::size_t kLocalizeBatchPairs = 40;

struct KeywordLocalizeBatch {
    std::vector<std::string> phrases;
    std::vector<MarketSearch> markets;
    friend bool operator==(const KeywordLocalizeBatch&, const KeywordLocalizeBatch&) = default;
};

// Batches that together cover every (phrase, market) pair once, each within 40 pairs. From 40
// phrases on, the phrases are cut into balanced chunks and every batch has one market (grouped by
// market); below 40, every batch has all phrases and a balanced group of markets. None when either
// list is empty.
std::vector<KeywordLocalizeBatch> plan_keyword_localize_batches(
    const std::vector<std::string>& phrases, const std::vector<MarketSearch>& markets);

// The markets' country codes upper-cased (ASCII letters) and joined with ", ".
std::string join_upper(const std::vector<MarketSearch>& markets);

// One localized phrase of a batch's answer.
struct LocalizedKeywordRow {
    std::string keyword;
    std::string country;
    std::string phrase;
    friend bool operator==(const LocalizedKeywordRow&, const LocalizedKeywordRow&) = default;
};

// A phrase-market pair that could not be localized, with the user-facing reason.
struct LocalizeFailure {
    std::string phrase;
    std::string country;
    std::string message;
    friend bool operator==(const LocalizeFailure&, const LocalizeFailure&) = default;
};

struct LocalizeBatchResult {
    std::vector<LocalizedKeywordRow> rows;
    std::vector<LocalizeFailure> failures;
    friend bool operator==(const LocalizeBatchResult&, const LocalizeBatchResult&) = default;
};

// No rows, and one failure per phrase (outer) and market (inner) with the error's message.
LocalizeBatchResult fail_localize_batch(const std::vector<std::string>& phrases,
                                        const std::vector<MarketSearch>& markets,
                                        const AiError& error);
// The first half's rows and failures, then the second's.
LocalizeBatchResult merge_localize_halves(LocalizeBatchResult first, LocalizeBatchResult second);

// A work item of the optimizer's localization run.
struct PhraseMarketPair {
    std::string phrase;
    std::string country;
    std::string normalized;
    friend bool operator==(const PhraseMarketPair&, const PhraseMarketPair&) = default;
};

// For each English-searching market (others are passed over), each phrase; then each extra phrase
// for `extra_country`.
std::vector<PhraseMarketPair> pair_phrases_with_markets(const std::vector<MarketSearch>& markets,
                                                        const std::vector<std::string>& phrases,
                                                        const std::vector<std::string>& extra,
                                                        std::string_view extra_country);

}  // namespace vorlaquin::ai
