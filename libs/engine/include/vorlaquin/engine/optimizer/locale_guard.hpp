// The locale guard: keeps untranslated English wording out of the copy of a locale whose market does
// not search in English. It tells whether a locale's market searches in English, whether a word is
// English (the bundle's English dictionary plus a few suffix rules), whether a text is only source
// wording copied over, whether a text is untranslated English, and which candidate phrases look
// English.
//
// The English word set is built once per run (`load_english_words`) and passed to every test; the
// tests are pure functions, callable from any thread. Nothing here fails: without a data bundle the
// set is empty and no word counts as English.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/rules/text_fold.hpp"

namespace vorlaquin::engine {

class DataBundleSource;

// Lower-case English words, compared by exact text.
using EnglishWords = std::unordered_set<std::string>;

// An indexed text: its match tokens and their concatenation (`rules::index_text`).
using WordIndex = rules::TextIndex;

// The words of `texts` (each split on Unicode white space and lower-cased) as a set.
EnglishWords english_word_set(std::span<const std::string> texts);

// The current bundle's `english_words` as a set; installs the bundle's generic words on the way.
// A bundle that cannot be read gives an empty set and leaves the generic words as they were.
EnglishWords load_english_words(DataBundleSource& source);

// Yes for a locale whose language is English ("en", "EN-ca", "en_GB"); otherwise the `englishSearch`
// flag of the locale's market in the store, no when the locale has no market.
bool searches_in_english(std::string_view locale, Store store);

// True when the lower-cased word is in the set, or one of the suffix rules finds its stem there
// ("photos", "edited", "making", "studies", "running"). An empty set gives no.
bool is_english_word(const EnglishWords& words, std::string_view word);

// One suffix rule: `lower_word` ends with `suffix` after a stem of at least 3 bytes, and the stem
// followed by `replacement` is in the set (a doubled final letter may also stand for a single one).
bool english_by_suffix(std::string_view lower_word, const EnglishWords& words,
                       std::string_view suffix, std::string_view replacement);

// Whether a token is covered by an index: equal to one of its tokens, or for a token in a script
// written without spaces, a substring of the joined tokens.
bool covered_by(const WordIndex& index, std::string_view token);

// True when the text, without the words of the brand texts, still has tokens, all of them covered
// by `source` and none by `other`: the text is only source wording that `other` does not share.
bool is_copied_source_text(std::string_view text, const WordIndex& source, const WordIndex& other,
                           std::span<const std::string> brands);

// True when the market does not search in English and every token of the text is an English
// source word (covered by `source`, English by the dictionary) that the local index lacks.
bool is_untranslated_text(bool english_search, const WordIndex& source, const EnglishWords& words,
                          const WordIndex& local, std::string_view text);

// The phrases that hold no English source word (every phrase when the market searches in
// English), in order.
std::vector<std::string> drop_english_candidates(bool english_search, const WordIndex& source,
                                                 const EnglishWords& words,
                                                 std::span<const std::string> phrases);

}  // namespace vorlaquin::engine
