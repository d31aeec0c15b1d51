// Fast localization: repairs the copy of one store locale without an AI call. The title and the
// subtitle keep a genuinely local live text against a candidate that is only the source wording
// copied over; the App Store keyword field is rebuilt: untranslated English entries leave, the
// words of the required searches come first, the field is cut to 100 characters, words that repeat
// the name, the subtitle or earlier entries or that carry a blocked word leave, and the room left
// is filled from the live field and the locale's candidate phrases. Google Play has no keyword
// field, so only the title and subtitle rule applies there; every other field passes unchanged.
//
// Also the keyword-field clean-up and the small text operations that the localization source, the
// compose run and the review rules share. Pure functions of their inputs; callable from any thread
// once the generic-word set is installed (the locale guard's `load_english_words` does it). Nothing
// fails.
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/ai/prompt_pack.hpp"
#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/optimizer/locale_guard.hpp"
#include "vorlaquin/rules/listing.hpp"

namespace vorlaquin::engine {

// The App Store keyword field's limit in characters (a comma counts as one).
inline constexpr std::size_t kKeywordFieldLimit = 100;

// What the pass knows about one locale; it only reads it.
struct FastLocalizeInput {
    std::string locale;
    rules::Listing source;                      // the chosen option in the main locale
    std::vector<std::string> required_phrases;  // searches the field keeps covered
    std::vector<std::string> candidates;        // the locale's candidate phrases, best first
    std::vector<std::string> blocked_words;     // never in the keyword field
    std::vector<std::string> tracked_labels;    // the project's keywords (source language)
    std::vector<std::string> local_terms;       // their translations in the locale's market
    std::shared_ptr<const EnglishWords> english_words;  // null reads as the empty set
    std::optional<rules::Listing> live_listing;          // the locale's copy in the store
    Store store = Store::apple;
};

// The localized listing built from `candidate`.
rules::Listing fast_localize(rules::Listing candidate, const FastLocalizeInput& input);

// The listing with its keyword field cleaned: words without tokens, with a blocked token (the
// word "best" always counts as blocked) or whose tokens all appeared already (in the title, the
// subtitle or earlier in the field) leave; emptied entries disappear; entries are joined with ","
// and an emptied field becomes absent. A listing without a keyword field comes back unchanged.
rules::Listing clean_keyword_field(rules::Listing listing,
                                   std::span<const std::string> blocked_words);

// The trimmed, non-empty entries between the commas of a keyword field; none for an absent field.
std::vector<std::string> split_keyword_entries(const std::optional<std::string>& field);
std::vector<std::string> split_keyword_entries(std::string_view field);
// The entries joined with "," and no space.
std::string join_keyword_entries(std::span<const std::string> entries);
// The characters of the entries joined with ",".
std::size_t keyword_field_length(std::span<const std::string> entries);

// The present texts joined with one space; an empty text still counts as present.
std::string join_present(std::initializer_list<std::optional<std::string_view>> texts);
// The view of an optional text.
std::optional<std::string_view> text_view(const std::optional<std::string>& text);

// The brand of a source title "Brand: Words": the trimmed part before the first ":" (possibly
// empty) as a one-item list; none when the title holds no ":".
std::vector<std::string> title_brand_prefix(const rules::Listing& source);

// The index of the source title, subtitle and keyword field (commas read as spaces) and the
// tracked labels.
WordIndex source_word_index(const FastLocalizeInput& input);

// A store-shaped listing of four translated texts, each trimmed and kept only when not empty: the
// title always, subtitle and keyword field on the App Store, short description on Google Play.
rules::Listing listing_from_locale_texts(bool google, std::string_view locale,
                                         const ai::NameFieldTexts& texts);

// The first phrase whose tokens occur as a contiguous run in the tokens of `text`.
std::optional<std::string> find_contained_phrase(std::string_view text,
                                                 std::span<const std::string> phrases);

// The comma-separated entries of `text`, trimmed and non-empty, without every entry that contains
// one of the phrases, in order.
std::vector<std::string> entries_without_phrases(std::string_view text,
                                                 std::span<const std::string> phrases);

}  // namespace vorlaquin::engine
