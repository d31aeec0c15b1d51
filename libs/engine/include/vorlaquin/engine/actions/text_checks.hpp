// What the listing copy checks of one project compare a listing's text against: the rivals' brand
// names, the app's own names, the claim words, the tracked phrases of the main market and of every
// market, and the keyword room worth reporting. Gathered once per request by the next actions and
// the listing optimizer before they run `rules::check_listing_copy` over listings.
//
// `text_check_inputs` never fails: a failed read of the tracked phrases is logged as "text checks:
// could not read the tracked phrases" and leaves the phrase lists empty. It takes the engine's
// database lock only while it reads the keywords and terms.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/rules/listing_copy.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {

class Engine;

inline constexpr std::uint64_t kDefaultKeywordFreeChars = 15;

struct TextCheckInputs {
    std::vector<std::string> rival_brands;  // no blanks, no exact duplicates
    std::vector<std::string> own_names;     // the name, its brand part, then the extra names
    std::vector<std::string> claim_words;   // the audit word list with "best"
    std::vector<std::string> phrases;       // main market phrases, then included keyword labels
    std::uint64_t keyword_free_chars = kDefaultKeywordFreeChars;
    std::map<std::string, std::vector<std::string>> market_phrases;  // by country code
};

// Appends each text of `texts` to `list` unless it is blank (after trimming Unicode white space)
// or `list` already holds the exact same bytes.
void distinct_nonblank_phrases(std::vector<std::string>& list, std::span<const std::string> texts);

TextCheckInputs text_check_inputs(Engine& engine, const storage::ProjectRow& project,
                                  std::span<const std::string> extra_names);

// The copy-check context of a listing checked against `phrases`.
rules::CopyContext copy_context(const TextCheckInputs& inputs, Store store,
                                std::vector<std::string> phrases);

}  // namespace vorlaquin::engine
