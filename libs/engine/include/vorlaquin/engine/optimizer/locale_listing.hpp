// Shaping a locale's listing from the four name-field texts an AI model wrote (or that were copied
// from the source): the store's fields only, keyword entries on the don't-target list and blocked
// words left out, the keyword field cut to its limit by whole entries, the fast localization pass
// run over it, and the problems of a draft in the sentences a repair request sends back to the
// model. Pure functions; callable from any thread once the generic-word set is installed.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vorlaquin/ai/prompt_pack.hpp"
#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/optimizer/localize_fast.hpp"
#include "vorlaquin/rules/listing.hpp"

namespace vorlaquin::engine {

// The store's fields of the texts (`listing_from_locale_texts`), without the keyword entries that
// contain a don't-target phrase (the kept ones joined with ","; with an empty list the field stays
// as written), then `clean_keyword_field` with the blocked words.
rules::Listing store_locale_listing(Store store, std::string_view locale,
                                    const ai::NameFieldTexts& texts,
                                    std::span<const std::string> avoid_phrases,
                                    std::span<const std::string> blocked_words);

// The texts with the keyword field cut to 100 characters by dropping whole entries from the end; a
// single entry stays whatever its length, no entries give the empty text.
ai::NameFieldTexts fit_keyword_field(ai::NameFieldTexts texts);

// A locale's listing after shaping and the fast localization pass.
struct CleanedLocaleListing {
    rules::Listing listing;
    // For the App Store: what to ask the model when the pass removed entries and left the
    // keyword field under 80 characters.
    std::optional<std::string> hint;
};

// `store_locale_listing` of the texts for the input's store and locale, then `fast_localize`.
CleanedLocaleListing clean_locale_listing(const FastLocalizeInput& input,
                                          std::span<const std::string> avoid_phrases,
                                          const ai::NameFieldTexts& texts);

// The entries of the new field that the old field lacks (compared ignoring ASCII case), in order.
std::vector<std::string> added_keyword_terms(const std::optional<std::string>& old_field,
                                             const std::optional<std::string>& new_field);

// The copy problems of the shaped draft (`listing_problems`), then one sentence per present field
// that uses a don't-target phrase: "the {field} uses \"{phrase}\", which is on the don't-target
// list; leave it out".
std::vector<std::string> draft_problems(std::string_view locale,
                                        std::span<const std::string> avoid_phrases,
                                        std::span<const std::string> blocked_words, Store store,
                                        const ai::NameFieldTexts& texts);

// The answer check of a locale's draft: `draft_problems` of the draft with its keyword field fitted.
// Owns copies of the locale, the don't-target phrases and the blocked words.
using DraftCheck = std::function<std::vector<std::string>(Store, const ai::NameFieldTexts&)>;
DraftCheck draft_domain_check(std::string locale, std::vector<std::string> avoid_phrases,
                              std::vector<std::string> blocked_words);

}  // namespace vorlaquin::engine
