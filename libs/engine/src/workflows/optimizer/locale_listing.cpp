#include "vorlaquin/engine/optimizer/locale_listing.hpp"

#include <array>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/optimizer/listing_option.hpp"

namespace vorlaquin::engine {
namespace {

// The keyword field under which a hint asks the model to fill it again.
constexpr std::size_t kShortKeywordField = 80;

bool holds_ignoring_case(std::span<const std::string> entries, std::string_view entry) {
    for (const std::string& other : entries) {
        if (iequals_ascii(other, entry)) return true;
    }
    return false;
}

}  // namespace

rules::Listing store_locale_listing(Store store, std::string_view locale,
                                    const ai::NameFieldTexts& texts,
                                    std::span<const std::string> avoid_phrases,
                                    std::span<const std::string> blocked_words) {
    rules::Listing listing = listing_from_locale_texts(store == Store::google, locale, texts);
    if (listing.keywords && !avoid_phrases.empty()) {
        const std::vector<std::string> kept = entries_without_phrases(*listing.keywords, avoid_phrases);
        if (kept.empty()) {
            listing.keywords.reset();
        } else {
            listing.keywords = join_keyword_entries(kept);
        }
    }
    return clean_keyword_field(std::move(listing), blocked_words);
}

ai::NameFieldTexts fit_keyword_field(ai::NameFieldTexts texts) {
    std::vector<std::string> entries = split_keyword_entries(std::string_view(texts.keywords));
    while (entries.size() > 1 && keyword_field_length(entries) > kKeywordFieldLimit) {
        entries.pop_back();
    }
    texts.keywords = join_keyword_entries(entries);
    return texts;
}

CleanedLocaleListing clean_locale_listing(const FastLocalizeInput& input,
                                          std::span<const std::string> avoid_phrases,
                                          const ai::NameFieldTexts& texts) {
    const rules::Listing base =
        store_locale_listing(input.store, input.locale, texts, avoid_phrases, input.blocked_words);
    CleanedLocaleListing out{fast_localize(base, input), std::nullopt};
    const std::vector<std::string> now = split_keyword_entries(out.listing.keywords);
    std::vector<std::string> removed;
    for (const std::string& entry : split_keyword_entries(base.keywords)) {
        if (!holds_ignoring_case(now, entry)) removed.push_back(entry);
    }
    const std::size_t chars = out.listing.keywords ? char_count(*out.listing.keywords) : 0;
    if (input.store == Store::apple && chars < kShortKeywordField && !removed.empty()) {
        std::string list;
        for (const std::string& entry : removed) list += (list.empty() ? "" : ", ") + entry;
        out.hint = "After removing words people in this market don't search for (" + list +
                   "), the keyword field is " + std::to_string(chars) + " of " +
                   std::to_string(kKeywordFieldLimit) +
                   " characters. Replace them with words in the language of " + input.locale +
                   " and fill the field close to the limit.";
    }
    return out;
}

std::vector<std::string> added_keyword_terms(const std::optional<std::string>& old_field,
                                             const std::optional<std::string>& new_field) {
    const std::vector<std::string> before = split_keyword_entries(old_field);
    std::vector<std::string> added;
    for (std::string& entry : split_keyword_entries(new_field)) {
        if (!holds_ignoring_case(before, entry)) added.push_back(std::move(entry));
    }
    return added;
}

std::vector<std::string> draft_problems(std::string_view locale,
                                        std::span<const std::string> avoid_phrases,
                                        std::span<const std::string> blocked_words, Store store,
                                        const ai::NameFieldTexts& texts) {
    const rules::Listing raw = listing_from_locale_texts(store == Store::google, locale, texts);
    const rules::Listing cleaned =
        store_locale_listing(store, locale, texts, avoid_phrases, blocked_words);
    std::vector<std::string> problems = listing_problems(store, cleaned);
    const std::array<std::pair<const std::optional<std::string>*, std::string_view>, 4> fields{{
        {&raw.title, "title"},
        {&raw.subtitle, "subtitle"},
        {&raw.keywords, "keyword field"},
        {&raw.short_description, "short description"},
    }};
    for (const auto& [text, label] : fields) {
        if (!*text) continue;
        if (auto phrase = find_contained_phrase(**text, avoid_phrases)) {
            problems.push_back("the " + std::string(label) + " uses \"" + *phrase +
                               "\", which is on the don't-target list; leave it out");
        }
    }
    return problems;
}

DraftCheck draft_domain_check(std::string locale, std::vector<std::string> avoid_phrases,
                              std::vector<std::string> blocked_words) {
    return [locale = std::move(locale), avoid = std::move(avoid_phrases),
            blocked = std::move(blocked_words)](Store store, const ai::NameFieldTexts& draft) {
        return draft_problems(locale, avoid, blocked, store, fit_keyword_field(draft));
    };
}

}  // namespace vorlaquin::engine
