#include "vorlaquin/engine/optimizer/review/review_guard.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/optimizer/field_edits.hpp"
#include "vorlaquin/engine/optimizer/locale_guard.hpp"
#include "vorlaquin/rules/text_fold.hpp"

namespace vorlaquin::engine {

namespace {

using rules::ListingField;

constexpr std::array<ListingField, 4> kNameFields = {ListingField::title, ListingField::subtitle,
                                                     ListingField::keywords,
                                                     ListingField::short_description};

std::string join_with(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += separator;
        out += items[i];
    }
    return out;
}

// Whether an index holds a token: a token with characters of scripts written without spaces
// inside the joined words, any other token as one of the words.
bool index_holds(const WordIndex& index, const std::string& token) {
    if (rules::has_asian_script(token)) return index.joined.find(token) != std::string::npos;
    return std::find(index.tokens.begin(), index.tokens.end(), token) != index.tokens.end();
}

}  // namespace

std::map<FixKey, std::string> sibling_texts(const OptimizerDoc& doc, const ReviewFixes& fixes) {
    std::map<FixKey, std::string> siblings;
    for (const auto& [key, pair] : fixes) {
        std::vector<std::string> texts;
        for (const ListingField field : kNameFields) {
            if (field == key.second) continue;
            const auto fixed = fixes.find({key.first, field});
            if (fixed != fixes.end()) {
                texts.push_back(fixed->second.after);
            } else if (auto text = field_text_for_locale(doc, key.first, field)) {
                texts.push_back(std::move(*text));
            }
        }
        siblings[key] = join_with(texts, "\n");
    }
    return siblings;
}

std::vector<std::string> lost_search_words(std::string_view before, std::string_view after,
                                           const std::vector<std::string>& phrases) {
    const WordIndex old_index = rules::index_text(before);
    const WordIndex new_index = rules::index_text(after);
    std::vector<std::string> lost;
    for (const auto& phrase : phrases) {
        for (auto& token : rules::phrase_tokens(phrase)) {
            if (!index_holds(old_index, token) || index_holds(new_index, token)) continue;
            if (std::find(lost.begin(), lost.end(), token) == lost.end())
                lost.push_back(std::move(token));
        }
    }
    return lost;
}

std::vector<std::string> searches_sharing_words(const std::vector<std::string>& phrases,
                                                const std::vector<std::string>& lost) {
    std::vector<std::string> quoted;
    for (const auto& phrase : phrases) {
        const auto tokens = rules::phrase_tokens(phrase);
        const bool shares = std::any_of(tokens.begin(), tokens.end(), [&](const std::string& t) {
            return std::find(lost.begin(), lost.end(), t) != lost.end();
        });
        if (shares) quoted.push_back("\"" + phrase + "\"");
    }
    return quoted;
}

std::optional<std::string> describe_searches(const std::vector<std::string>& quoted,
                                             std::string_view singular, std::string_view plural) {
    if (quoted.empty()) return std::nullopt;
    if (quoted.size() == 1)
        return (std::string("the ") + std::string(singular) + " " + quoted.front());
    return (std::string("the ") + std::string(plural) + " " + join_with(quoted, ", "));
}

std::vector<SearchRefusal> winning_search_refusals(const ReviewFixes& fixes,
                                                   const LocaleSearchMap& searches,
                                                   const std::map<FixKey, std::string>& siblings) {
    std::vector<SearchRefusal> refusals;
    for (const auto& [key, pair] : fixes) {
        if (key.second != ListingField::title && key.second != ListingField::subtitle) continue;
        const auto found = searches.find(ascii_lower(key.first));
        if (found == searches.end()) continue;
        const LocaleSearches& guarded = found->second;
        const auto sibling = siblings.find(key);
        const std::string new_text =
            sibling == siblings.end() ? pair.after : pair.after + "\n" + sibling->second;
        std::vector<std::string> phrases = guarded.winning;
        phrases.insert(phrases.end(), guarded.ranked.begin(), guarded.ranked.end());
        const auto lost = lost_search_words(pair.before, new_text, phrases);
        if (lost.empty()) continue;

        std::vector<std::string> descriptions;
        if (auto d = describe_searches(searches_sharing_words(guarded.winning, lost),
                                       "measured winning search", "measured winning searches")) {
            descriptions.push_back(std::move(*d));
        }
        if (auto d = describe_searches(searches_sharing_words(guarded.ranked, lost),
                                       "search the app ranks for", "searches the app ranks for")) {
            descriptions.push_back(std::move(*d));
        }
        std::vector<std::string> words;
        for (const auto& word : lost) words.push_back("\"" + word + "\"");
        std::string message =
            descriptions.empty()
                ? (std::string("refused: the fix would drop ") + join_with(words, ", ") +
                   ", which the app ranks for or measured as winning here")
                : (std::string("refused: the fix would drop ") + join_with(words, ", ") + " of " +
                   join_with(descriptions, " and ") + " in this market");
        refusals.push_back({key.first, key.second, std::move(message)});
    }
    return refusals;
}

ReviewOutcome guard_winning_searches(ReviewOutcome outcome, const LocaleSearchMap& searches,
                                     const std::map<FixKey, std::string>& siblings) {
    const auto refusals = winning_search_refusals(outcome.fixes, searches, siblings);
    for (const SearchRefusal& refusal : refusals) {
        outcome.fixes.erase({refusal.locale, refusal.field});
        ReviewLook look{ReviewPart::names, refusal.locale,      refusal.field, "",
                        refusal.message,   ReviewSeverity::nice};
        bool first = true;
        for (ReviewChange& change : outcome.changes) {
            if (change.locale != refusal.locale || change.field != refusal.field) continue;
            change.applied = false;
            if (first) {
                look.text = change.after;
                look.severity = change.severity;
                look.part = change.part;
                first = false;
            }
        }
        outcome.looks.push_back(std::move(look));
    }
    return outcome;
}

}  // namespace vorlaquin::engine
