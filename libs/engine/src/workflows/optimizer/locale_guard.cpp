#include "vorlaquin/engine/optimizer/locale_guard.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/base/text_words.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/rules/markets.hpp"
#include "vorlaquin/rules/scoring_tables.hpp"
#include "vorlaquin/rules/store_locales.hpp"

namespace vorlaquin::engine {
namespace {

struct SuffixRule {
    std::string_view suffix;
    std::string_view replacement;
};

// Tried in this order; the first that finds a dictionary word decides.
constexpr std::array<SuffixRule, 8> kSuffixRules{{{"s", ""},
                                                  {"es", ""},
                                                  {"ies", "y"},
                                                  {"er", ""},
                                                  {"ers", ""},
                                                  {"ing", ""},
                                                  {"ing", "e"},
                                                  {"ed", ""}}};

// The byte offsets where the last two characters of `text` start (npos when it has fewer).
std::pair<std::size_t, std::size_t> last_two_chars(std::string_view text) {
    std::size_t previous = std::string_view::npos;
    std::size_t last = std::string_view::npos;
    for (std::size_t pos = 0; pos < text.size();) {
        previous = last;
        last = pos;
        (void)decode_utf8(text, pos);
    }
    return {previous, last};
}

std::vector<std::string> brand_words(std::span<const std::string> brands) {
    std::vector<std::string> words;
    for (const std::string& brand : brands) {
        for (std::string& token : rules::phrase_tokens(brand)) words.push_back(std::move(token));
    }
    return words;
}

bool english_source_word(const WordIndex& source, const EnglishWords& words,
                         std::string_view token) {
    return covered_by(source, token) && is_english_word(words, token);
}

}  // namespace

EnglishWords english_word_set(std::span<const std::string> texts) {
    EnglishWords set;
    for (const std::string& text : texts) {
        for (const std::string& word : split_unicode_whitespace(text)) {
            set.insert(unicode_lower(word));
        }
    }
    return set;
}

EnglishWords load_english_words(DataBundleSource& source) {
    auto bundle = source.current();
    if (!bundle || !*bundle || !(*bundle)->scoring) return {};
    const rules::ScoringTables& tables = *(*bundle)->scoring;
    rules::set_generic_words(tables.generic_words);
    return english_word_set(tables.english_words);
}

bool searches_in_english(std::string_view locale, Store store) {
    const std::size_t cut = locale.find_first_of("-_");
    if (iequals_ascii(locale.substr(0, cut), "en")) return true;
    const rules::MarketInfo* market = rules::market_for_locale(store, locale);
    return market != nullptr && market->englishSearch;
}

bool english_by_suffix(std::string_view lower_word, const EnglishWords& words,
                       std::string_view suffix, std::string_view replacement) {
    if (!lower_word.ends_with(suffix) || lower_word.size() - suffix.size() < 3) return false;
    std::string candidate(lower_word.substr(0, lower_word.size() - suffix.size()));
    candidate += replacement;
    const auto [previous, last] = last_two_chars(candidate);
    if (previous != std::string_view::npos &&
        std::string_view(candidate).substr(previous, last - previous) ==
            std::string_view(candidate).substr(last)) {
        return words.contains(candidate) || words.contains(candidate.substr(0, last));
    }
    return words.contains(candidate);
}

bool is_english_word(const EnglishWords& words, std::string_view word) {
    if (words.empty()) return false;
    const std::string lower = unicode_lower(word);
    if (words.contains(lower)) return true;
    return std::any_of(kSuffixRules.begin(), kSuffixRules.end(), [&](const SuffixRule& rule) {
        return english_by_suffix(lower, words, rule.suffix, rule.replacement);
    });
}

bool covered_by(const WordIndex& index, std::string_view token) {
    if (rules::has_asian_script(token)) return index.joined.find(token) != std::string::npos;
    return std::find(index.tokens.begin(), index.tokens.end(), token) != index.tokens.end();
}

bool is_copied_source_text(std::string_view text, const WordIndex& source, const WordIndex& other,
                           std::span<const std::string> brands) {
    std::vector<std::string> tokens = rules::phrase_tokens(text);
    const std::vector<std::string> brand = brand_words(brands);
    std::erase_if(tokens, [&](const std::string& token) {
        return std::find(brand.begin(), brand.end(), token) != brand.end();
    });
    if (tokens.empty()) return false;
    return std::all_of(tokens.begin(), tokens.end(),
                       [&](const std::string& t) { return covered_by(source, t); }) &&
           std::none_of(tokens.begin(), tokens.end(),
                        [&](const std::string& t) { return covered_by(other, t); });
}

bool is_untranslated_text(bool english_search, const WordIndex& source, const EnglishWords& words,
                          const WordIndex& local, std::string_view text) {
    if (english_search) return false;
    const std::vector<std::string> tokens = rules::phrase_tokens(text);
    if (tokens.empty()) return false;
    if (!std::all_of(tokens.begin(), tokens.end(), [&](const std::string& t) {
            return english_source_word(source, words, t);
        })) {
        return false;
    }
    return std::none_of(tokens.begin(), tokens.end(),
                        [&](const std::string& t) { return covered_by(local, t); });
}

std::vector<std::string> drop_english_candidates(bool english_search, const WordIndex& source,
                                                 const EnglishWords& words,
                                                 std::span<const std::string> phrases) {
    if (english_search) return {phrases.begin(), phrases.end()};
    std::vector<std::string> kept;
    for (const std::string& phrase : phrases) {
        const std::vector<std::string> tokens = rules::phrase_tokens(phrase);
        const bool english = std::any_of(tokens.begin(), tokens.end(), [&](const std::string& t) {
            return english_source_word(source, words, t);
        });
        if (!english) kept.push_back(phrase);
    }
    return kept;
}

}  // namespace vorlaquin::engine
