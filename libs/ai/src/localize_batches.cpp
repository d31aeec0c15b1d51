#include "vorlaquin/ai/localize_batches.hpp"

#include <algorithm>

#include "vorlaquin/rules/action_key.hpp"
#include "vorlaquin/rules/markets.hpp"
#include "vorlaquin/rules/next_action.hpp"

namespace vorlaquin::ai {
namespace {

std::size_t ceil_div(std::size_t a, std::size_t b) {
    return (a + b - 1) / b;
}

// `items` cut in order into consecutive pieces of `size`; the last holds the rest.
template <class T>
std::vector<std::vector<T>> cut_into(const std::vector<T>& items, std::size_t size) {
    std::vector<std::vector<T>> pieces;
    for (std::size_t i = 0; i < items.size(); i += size) {
        const std::size_t end = std::min(items.size(), i + size);
        pieces.emplace_back(items.begin() + static_cast<std::ptrdiff_t>(i),
                            items.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return pieces;
}

}  // namespace

MarketSearch market_search_language(const rules::MarketInfo& market) {
    MarketSearch search;
    search.country = market.country;
    search.language = market.keywordLocale ? *market.keywordLocale : market.searchLanguage;
    search.english = market.englishSearch ||
                     (market.keywordLocale && rules::locale_language(*market.keywordLocale) == "en");
    return search;
}

std::vector<KeywordLocalizeBatch> plan_keyword_localize_batches(
    const std::vector<std::string>& phrases, const std::vector<MarketSearch>& markets) {
    std::vector<KeywordLocalizeBatch> batches;
    const std::size_t n = phrases.size();
    const std::size_t m = markets.size();
    if (n == 0 || m == 0) return batches;
    if (n >= kLocalizeBatchPairs) {
        const std::size_t chunk_count = ceil_div(n, kLocalizeBatchPairs);
        const auto chunks = cut_into(phrases, ceil_div(n, chunk_count));
        for (const MarketSearch& market : markets) {
            for (const auto& chunk : chunks) batches.push_back({chunk, {market}});
        }
        return batches;
    }
    const std::size_t per_batch = std::max<std::size_t>(1, kLocalizeBatchPairs / n);
    const std::size_t group_count = ceil_div(m, per_batch);
    for (auto& group : cut_into(markets, ceil_div(m, group_count))) {
        batches.push_back({phrases, std::move(group)});
    }
    return batches;
}

std::string join_upper(const std::vector<MarketSearch>& markets) {
    std::string out;
    for (const MarketSearch& market : markets) {
        if (!out.empty()) out += ", ";
        // Country codes are two ASCII letters.
        for (char c : market.country) out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    }
    return out;
}

LocalizeBatchResult fail_localize_batch(const std::vector<std::string>& phrases,
                                        const std::vector<MarketSearch>& markets,
                                        const AiError& error) {
    LocalizeBatchResult result;
    if (phrases.empty() || markets.empty()) return result;
    const std::string message = ai_error_message(error);
    for (const std::string& phrase : phrases) {
        for (const MarketSearch& market : markets) {
            result.failures.push_back({phrase, market.country, message});
        }
    }
    return result;
}

LocalizeBatchResult merge_localize_halves(LocalizeBatchResult first, LocalizeBatchResult second) {
    for (auto& row : second.rows) first.rows.push_back(std::move(row));
    for (auto& failure : second.failures) first.failures.push_back(std::move(failure));
    return first;
}

std::vector<PhraseMarketPair> pair_phrases_with_markets(const std::vector<MarketSearch>& markets,
                                                        const std::vector<std::string>& phrases,
                                                        const std::vector<std::string>& extra,
                                                        std::string_view extra_country) {
    std::vector<PhraseMarketPair> pairs;
    for (const MarketSearch& market : markets) {
        if (!market.english) continue;
        for (const std::string& phrase : phrases) {
            pairs.push_back({phrase, market.country, rules::normalize_phrase(phrase)});
        }
    }
    for (const std::string& phrase : extra) {
        pairs.push_back({phrase, std::string(extra_country), rules::normalize_phrase(phrase)});
    }
    return pairs;
}

}  // namespace vorlaquin::ai
