#include <algorithm>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/base/text_words.hpp"
#include "vorlaquin/engine/optimizer/compose.hpp"
#include "vorlaquin/engine/optimizer/listing_option.hpp"
#include "vorlaquin/engine/optimizer/locale_listing.hpp"
#include "vorlaquin/engine/optimizer/localize_fast.hpp"
#include "vorlaquin/engine/optimizer/winnability.hpp"

namespace vorlaquin::engine {
namespace {

bool listed(const std::vector<std::string>& list, std::string_view text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

// Words of the searches the app ranks for that the listing no longer covers go first.
rules::Listing keep_ranked_words(rules::Listing listing, const OptimizerDoc& doc,
                                 std::span<const std::string> blocked_words) {
    std::vector<std::string> entries = split_keyword_entries(listing.keywords);
    std::string names = join_present({text_view(listing.title), text_view(listing.subtitle)});
    for (const std::string& entry : entries) names += " " + entry;
    const WordIndex covered = rules::index_text(names);

    std::vector<std::string> added;
    for (const PhraseMetric& phrase : doc.measured) {
        if (!phrase.rank || *phrase.rank > kRankedWithin) continue;
        for (const std::string& word : split_unicode_whitespace(phrase.phrase)) {
            const std::vector<std::string> tokens = rules::phrase_tokens(word);
            const bool is_covered = std::all_of(tokens.begin(), tokens.end(), [&](const auto& t) {
                return covered_by(covered, t);
            });
            if (!is_covered && !listed(added, word)) added.push_back(word);
        }
    }
    if (added.empty()) return listing;

    std::vector<std::string> next = added;
    next.insert(next.end(), entries.begin(), entries.end());
    while (keyword_field_length(next) > kKeywordFieldLimit && next.size() > added.size()) {
        next.pop_back();
    }
    listing.keywords = join_keyword_entries(next);
    return clean_keyword_field(std::move(listing), blocked_words);
}

struct RefillCandidate {
    std::vector<std::string> missing;
    double score = 0;
};

// Keyword room goes to the words of phrases the app can win, best value per character first.
rules::Listing refill_keywords(rules::Listing listing, const OptimizerDoc& doc,
                               std::span<const std::string> blocked_words) {
    std::vector<WinPair> pairs;
    std::vector<std::vector<std::string>> pair_tokens;
    for (const PhraseMetric& phrase : doc.measured) {
        if (!phrase.difficulty) continue;
        pairs.push_back({&phrase, phrase_win_chance(phrase, *doc.strength, *doc.winnability)});
        pair_tokens.push_back(rules::phrase_tokens(phrase.phrase));
    }

    // An entry leaves when one of its tokens appears only in phrases the app cannot win.
    std::vector<std::string> entries;
    for (std::string& entry : split_keyword_entries(listing.keywords)) {
        bool hopeless = false;
        for (const std::string& token : rules::phrase_tokens(entry)) {
            bool seen = false;
            bool winnable = false;
            for (std::size_t i = 0; i < pairs.size(); ++i) {
                if (!listed(pair_tokens[i], token)) continue;
                seen = true;
                winnable = winnable || pairs[i].chance >= kKeywordRoomChance;
            }
            if (seen && !winnable) {
                hopeless = true;
                break;
            }
        }
        if (!hopeless) entries.push_back(std::move(entry));
    }

    std::vector<std::string> covered = rules::phrase_tokens(listing.title.value_or(""));
    for (std::string& t : rules::phrase_tokens(listing.subtitle.value_or(""))) {
        covered.push_back(std::move(t));
    }
    for (const std::string& entry : entries) {
        for (std::string& t : rules::phrase_tokens(entry)) covered.push_back(std::move(t));
    }

    std::vector<RefillCandidate> candidates;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i].chance < kKeywordRoomChance) continue;
        RefillCandidate candidate;
        double cost = 0;
        for (const std::string& token : pair_tokens[i]) {
            if (listed(covered, token)) continue;
            const bool blocked =
                std::any_of(blocked_words.begin(), blocked_words.end(),
                            [&](const std::string& word) { return iequals_ascii(word, token); });
            if (blocked) continue;
            candidate.missing.push_back(token);
            cost += static_cast<double>(char_count(token) + 1);
        }
        if (candidate.missing.empty()) continue;
        candidate.score = pairs[i].chance * pairs[i].phrase->volume.value_or(0) / cost;
        candidates.push_back(std::move(candidate));
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const RefillCandidate& a, const RefillCandidate& b) {
                         return a.score > b.score;
                     });

    for (const RefillCandidate& candidate : candidates) {
        std::vector<std::string> remaining;
        for (const std::string& token : candidate.missing) {
            if (!listed(covered, token)) remaining.push_back(token);
        }
        if (remaining.empty()) continue;
        std::vector<std::string> trial = entries;
        trial.insert(trial.end(), remaining.begin(), remaining.end());
        if (keyword_field_length(trial) > kKeywordFieldLimit) continue;
        entries = std::move(trial);
        covered.insert(covered.end(), remaining.begin(), remaining.end());
    }
    listing.keywords = join_keyword_entries(entries);
    return listing;
}

}  // namespace

rules::Listing fit_option_listing(const OptimizerDoc& doc, Store store, std::string_view locale,
                                  const ai::NameFieldTexts& draft,
                                  std::span<const std::string> avoid_phrases,
                                  std::span<const std::string> blocked_words) {
    rules::Listing listing = store_locale_listing(store, locale, draft, avoid_phrases, blocked_words);
    if (store == Store::google) return listing;
    const bool ranks_somewhere =
        std::any_of(doc.measured.begin(), doc.measured.end(), [](const PhraseMetric& phrase) {
            return phrase.rank && *phrase.rank <= kRankedWithin;
        });
    if (ranks_somewhere) listing = keep_ranked_words(std::move(listing), doc, blocked_words);
    if (!doc.state.keywords_unknown && doc.strength && doc.winnability && listing.keywords) {
        listing = refill_keywords(std::move(listing), doc, blocked_words);
    }
    return listing;
}

std::vector<ListingOption> build_composed_options(const OptimizerDoc& doc, Store store,
                                                  std::string_view locale,
                                                  std::span<const ai::ComposeOption> options,
                                                  std::span<const std::string> avoid_phrases,
                                                  std::span<const std::string> blocked_words) {
    std::vector<ListingOption> out;
    std::uint32_t counter = doc.next_option;
    for (const ai::ComposeOption& option : options) {
        const rules::Listing listing =
            fit_option_listing(doc, store, locale, option.draft, avoid_phrases, blocked_words);
        const std::uint32_t n = counter >= 1 ? counter : 1;
        counter = n + 1;
        out.push_back(build_listing_option(doc, listing, "opt-" + std::to_string(n),
                                           "Option " + std::to_string(n), option.summary, false));
    }
    return out;
}

std::optional<std::string> join_directions(const std::optional<std::string>& first,
                                           const std::optional<std::string>& second) {
    if (first) {
        const std::string_view trimmed = trim_unicode(*first);
        if (!trimmed.empty()) {
            if (!second) return std::string(trimmed);
            return std::string(trimmed) + "\n\n" + *second;
        }
    }
    return second;
}

}  // namespace vorlaquin::engine
