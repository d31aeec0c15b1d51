#include "vorlaquin/engine/optimizer/localize_fast.hpp"

#include <algorithm>
#include <utility>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/base/text_words.hpp"

namespace vorlaquin::engine {
namespace {

const EnglishWords& words_of(const FastLocalizeInput& input) {
    static const EnglishWords empty;
    return input.english_words ? *input.english_words : empty;
}

bool holds(const std::vector<std::string>& list, std::string_view text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

std::string join_spaced(std::span<const std::string> texts) {
    std::string out;
    for (const std::string& text : texts) {
        if (&text != texts.data()) out += ' ';
        out += text;
    }
    return out;
}

bool english_language(std::string_view locale) {
    return iequals_ascii(locale.substr(0, locale.find_first_of("-_")), "en");
}

// The new text, or the live one when the new text is only source wording the live text lacks.
std::optional<std::string> keep_or_restore_text(const std::optional<std::string>& fresh,
                                                const std::optional<std::string>& live,
                                                const WordIndex& source,
                                                std::span<const std::string> brands) {
    if (!fresh || !live) return fresh;
    if (is_copied_source_text(*live, source, WordIndex{}, brands)) return fresh;
    if (is_copied_source_text(*fresh, source, rules::index_text(*live), brands)) return live;
    return fresh;
}

// The index of the listing's title and subtitle followed by the entries.
WordIndex name_and_entries_index(const rules::Listing& listing,
                                 std::span<const std::string> entries) {
    return rules::index_text(join_present({text_view(listing.title), text_view(listing.subtitle)}) +
                             " " + join_spaced(entries));
}

std::vector<std::string> cleaned_entries(const rules::Listing& base,
                                         std::span<const std::string> entries,
                                         std::span<const std::string> blocked) {
    rules::Listing trial = base;
    trial.keywords = join_keyword_entries(entries);
    return split_keyword_entries(clean_keyword_field(std::move(trial), blocked).keywords);
}

}  // namespace

std::vector<std::string> split_keyword_entries(std::string_view field) {
    std::vector<std::string> entries;
    std::size_t start = 0;
    while (start <= field.size()) {
        const std::size_t comma = std::min(field.find(',', start), field.size());
        const std::string_view entry = trim_unicode(field.substr(start, comma - start));
        if (!entry.empty()) entries.emplace_back(entry);
        start = comma + 1;
    }
    return entries;
}

std::vector<std::string> split_keyword_entries(const std::optional<std::string>& field) {
    return field ? split_keyword_entries(std::string_view(*field)) : std::vector<std::string>{};
}

std::string join_keyword_entries(std::span<const std::string> entries) {
    std::string out;
    for (const std::string& entry : entries) {
        if (&entry != entries.data()) out += ',';
        out += entry;
    }
    return out;
}

std::size_t keyword_field_length(std::span<const std::string> entries) {
    std::size_t length = entries.empty() ? 0 : entries.size() - 1;
    for (const std::string& entry : entries) length += char_count(entry);
    return length;
}

std::string join_present(std::initializer_list<std::optional<std::string_view>> texts) {
    std::string out;
    bool first = true;
    for (const auto& text : texts) {
        if (!text) continue;
        if (!first) out += ' ';
        out += *text;
        first = false;
    }
    return out;
}

std::optional<std::string_view> text_view(const std::optional<std::string>& text) {
    return text ? std::optional<std::string_view>(*text) : std::nullopt;
}

std::vector<std::string> title_brand_prefix(const rules::Listing& source) {
    if (!source.title) return {};
    const std::size_t colon = source.title->find(':');
    if (colon == std::string::npos) return {};
    return {std::string(trim_unicode(std::string_view(*source.title).substr(0, colon)))};
}

WordIndex source_word_index(const FastLocalizeInput& input) {
    std::optional<std::string> keywords = input.source.keywords;
    if (keywords) std::replace(keywords->begin(), keywords->end(), ',', ' ');
    return rules::index_text(join_present({text_view(input.source.title),
                                           text_view(input.source.subtitle),
                                           text_view(keywords)}) +
                             " " + join_spaced(input.tracked_labels));
}

rules::Listing listing_from_locale_texts(bool google, std::string_view locale,
                                         const ai::NameFieldTexts& texts) {
    const auto present = [](std::string_view text) -> std::optional<std::string> {
        const std::string_view trimmed = trim_unicode(text);
        if (trimmed.empty()) return std::nullopt;
        return std::string(trimmed);
    };
    rules::Listing listing;
    listing.locale = std::string(locale);
    listing.title = present(texts.title);
    if (google) {
        listing.short_description = present(texts.short_description);
    } else {
        listing.subtitle = present(texts.subtitle);
        listing.keywords = present(texts.keywords);
    }
    return listing;
}

std::optional<std::string> find_contained_phrase(std::string_view text,
                                                 std::span<const std::string> phrases) {
    const std::vector<std::string> tokens = rules::phrase_tokens(text);
    for (const std::string& phrase : phrases) {
        const std::vector<std::string> needle = rules::phrase_tokens(phrase);
        if (needle.empty() || needle.size() > tokens.size()) continue;
        if (std::search(tokens.begin(), tokens.end(), needle.begin(), needle.end()) !=
            tokens.end()) {
            return phrase;
        }
    }
    return std::nullopt;
}

std::vector<std::string> entries_without_phrases(std::string_view text,
                                                 std::span<const std::string> phrases) {
    std::vector<std::string> entries = split_keyword_entries(text);
    std::erase_if(entries, [&](const std::string& entry) {
        return find_contained_phrase(entry, phrases).has_value();
    });
    return entries;
}

rules::Listing clean_keyword_field(rules::Listing listing,
                                   std::span<const std::string> blocked_words) {
    if (!listing.keywords) return listing;
    std::vector<std::string> blocked;
    for (const std::string& word : blocked_words) {
        for (std::string& token : rules::phrase_tokens(word)) blocked.push_back(std::move(token));
    }
    for (std::string& token : rules::phrase_tokens("best")) blocked.push_back(std::move(token));
    std::vector<std::string> seen = rules::phrase_tokens(listing.title.value_or("") + " " +
                                                         listing.subtitle.value_or(""));

    std::vector<std::string> pieces;
    std::string_view field = *listing.keywords;
    std::size_t start = 0;
    while (start <= field.size()) {
        const std::size_t comma = std::min(field.find(',', start), field.size());
        std::string piece;
        for (const std::string& word : split_unicode_whitespace(field.substr(start, comma - start))) {
            std::vector<std::string> tokens = rules::phrase_tokens(word);
            if (tokens.empty()) continue;
            if (std::any_of(tokens.begin(), tokens.end(),
                            [&](const std::string& t) { return holds(blocked, t); })) {
                continue;
            }
            if (std::all_of(tokens.begin(), tokens.end(),
                            [&](const std::string& t) { return holds(seen, t); })) {
                continue;
            }
            for (std::string& token : tokens) seen.push_back(std::move(token));
            if (!piece.empty()) piece += ' ';
            piece += word;
        }
        if (!piece.empty()) pieces.push_back(std::move(piece));
        start = comma + 1;
    }
    if (pieces.empty()) {
        listing.keywords.reset();
    } else {
        listing.keywords = join_keyword_entries(pieces);
    }
    return listing;
}

rules::Listing fast_localize(rules::Listing candidate, const FastLocalizeInput& input) {
    rules::Listing w = std::move(candidate);
    const std::vector<std::string> brands = title_brand_prefix(input.source);
    const WordIndex source_names = rules::index_text(
        join_present({text_view(input.source.title), text_view(input.source.subtitle)}));
    const auto copied = [&](const std::optional<std::string>& text) {
        return text && is_copied_source_text(*text, source_names, WordIndex{}, brands);
    };
    if (input.live_listing && !english_language(input.locale)) {
        w.title = keep_or_restore_text(w.title, input.live_listing->title, source_names, brands);
        w.subtitle =
            keep_or_restore_text(w.subtitle, input.live_listing->subtitle, source_names, brands);
    }
    if (input.store == Store::google) return w;

    const EnglishWords& words = words_of(input);
    const std::vector<std::string> live_entries =
        input.live_listing ? split_keyword_entries(input.live_listing->keywords)
                           : std::vector<std::string>{};
    const WordIndex source = source_word_index(input);
    const bool english = searches_in_english(input.locale, input.store);
    const std::vector<std::string> candidates =
        drop_english_candidates(english, source, words, input.candidates);
    std::vector<std::string> brand_tokens;
    for (const std::string& brand : brands) {
        for (std::string& token : rules::phrase_tokens(brand)) brand_tokens.push_back(std::move(token));
    }

    // Is the live copy genuinely local: fewer than half of its words English source words?
    bool live_is_local = false;
    if (input.live_listing) {
        const rules::Listing& live = *input.live_listing;
        const std::optional<std::string> no_text;
        const std::string live_text = join_present(
            {text_view(copied(live.title) ? no_text : live.title),
             text_view(copied(live.subtitle) ? no_text : live.subtitle),
             std::optional<std::string_view>(join_spaced(live_entries))});
        std::vector<std::string> tokens = rules::phrase_tokens(live_text);
        std::erase_if(tokens, [&](const std::string& t) { return holds(brand_tokens, t); });
        const auto english_count = std::count_if(tokens.begin(), tokens.end(), [&](const auto& t) {
            return covered_by(source, t) && is_english_word(words, t);
        });
        live_is_local = !tokens.empty() && 2 * static_cast<std::size_t>(english_count) < tokens.size();
    }

    std::vector<std::string> local_words(candidates);
    local_words.insert(local_words.end(), input.required_phrases.begin(),
                       input.required_phrases.end());
    local_words.insert(local_words.end(), input.local_terms.begin(), input.local_terms.end());
    const WordIndex local = rules::index_text((live_is_local ? join_spaced(live_entries) : "") +
                                              " " + join_spaced(local_words));
    const auto untranslated = [&](const std::string& entry) {
        return is_untranslated_text(english, source, words, local, entry);
    };

    std::vector<std::string> entries = split_keyword_entries(w.keywords);
    std::erase_if(entries, untranslated);

    // The words of the required searches that the name fields and entries leave uncovered.
    std::vector<std::string> required;
    const WordIndex covered = name_and_entries_index(w, entries);
    for (const std::string& phrase : input.required_phrases) {
        for (const std::string& word : split_unicode_whitespace(phrase)) {
            const std::vector<std::string> tokens = rules::phrase_tokens(word);
            if (tokens.empty() || holds(required, word)) continue;
            if (!std::all_of(tokens.begin(), tokens.end(),
                             [&](const std::string& t) { return covered_by(covered, t); })) {
                required.push_back(word);
            }
        }
    }

    std::vector<std::string> fitted = required;
    fitted.insert(fitted.end(), entries.begin(), entries.end());
    while (keyword_field_length(fitted) > kKeywordFieldLimit && fitted.size() > required.size()) {
        fitted.pop_back();
    }
    rules::Listing result = w;
    result.keywords = join_keyword_entries(fitted);
    result = clean_keyword_field(std::move(result), input.blocked_words);
    std::vector<std::string> kept = split_keyword_entries(result.keywords);

    std::vector<std::string> fill;
    if (live_is_local || english) {
        for (const std::string& entry : live_entries) {
            if (!untranslated(entry)) fill.push_back(entry);
        }
    }
    for (const std::string& phrase : candidates) {
        for (std::string& word : split_unicode_whitespace(phrase)) fill.push_back(std::move(word));
    }
    for (const std::string& word : fill) {
        const WordIndex now = name_and_entries_index(w, kept);
        const std::vector<std::string> tokens = rules::phrase_tokens(word);
        if (tokens.empty() || std::all_of(tokens.begin(), tokens.end(), [&](const std::string& t) {
                return covered_by(now, t);
            })) {
            continue;
        }
        std::vector<std::string> trial = kept;
        trial.push_back(word);
        std::vector<std::string> cleaned = cleaned_entries(w, trial, input.blocked_words);
        if (cleaned.empty() || keyword_field_length(cleaned) <= kKeywordFieldLimit) {
            kept = std::move(cleaned);
        }
    }

    if (kept.empty()) {
        result.keywords.reset();
    } else {
        result.keywords = join_keyword_entries(kept);
    }
    return result;
}

}  // namespace vorlaquin::engine
