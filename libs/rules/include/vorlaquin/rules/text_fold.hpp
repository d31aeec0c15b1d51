// Text folding and word tokens: the one way store text is compared everywhere in the product.
//
// Two texts count as the same when they fold to the same text, whatever their letter case, the
// accents on Latin and Greek letters, compatibility forms (full-width letters, ligatures,
// superscript digits), apostrophes and punctuation. Folded text is UTF-8, lower case, words
// separated by exactly one space, none at either end.
//
// Every function here is pure and callable from any thread, except the generic-word set: one
// process-wide value installed by set_generic_words (the scoring-table loader does it) and read by
// is_generic_word. Until a set is installed no word counts as generic, so callers must load the
// scoring tables before they rely on generic words being ignored. No operation fails; empty input
// gives empty results. Input is expected to be UTF-8 (invalid bytes read as U+FFFD).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "vorlaquin/base/text.hpp"

namespace vorlaquin::rules {

// The folded output of one source character with that character's byte range in the source.
// A punctuation mark gives a piece made of one space, an apostrophe an empty piece.
struct FoldedPiece {
    std::string text;
    std::size_t start = 0;
    std::size_t end = 0;
};

// One character of folded output with the byte range of the source character it came from.
struct FoldedChar {
    char32_t ch = 0;
    std::size_t start = 0;
    std::size_t end = 0;
};

// The token index of one or more texts: folded singular tokens in text order (repeats included)
// and their concatenation without separator (for scripts written without spaces).
struct TextIndex {
    std::vector<std::string> tokens;
    std::string joined;
};

// A compiled search phrase; build it once and match it against many texts.
struct PhraseTerms {
    std::vector<std::string> tokens;
    std::string joined;
    std::vector<std::string> non_generic;  // tokens that are not generic words, in order
};

std::string fold_text(std::string_view text);

// Full Unicode lower-casing lives in base so the console and popularity clients share it.
using vorlaquin::unicode_lower;

// One piece per source character, in source order. Concatenating the pieces and collapsing runs
// of spaces gives fold_text.
std::vector<FoldedPiece> fold_text_with_offsets(std::string_view text);
// Every character of every piece, with the range of its source character; empty pieces yield
// nothing.
std::vector<FoldedChar> folded_chars(std::span<const FoldedPiece> pieces);
// The folded characters of the text before any collapsing of spaces, each with its source
// character's byte range: `folded_chars` of `fold_text_with_offsets`.
std::vector<FoldedChar> fold_chars_with_spans(std::string_view text);

// The singular of one folded English word (words that are short, hold anything outside a-z or are
// known exceptions stay as they are).
std::string singularize(std::string_view word);
std::vector<std::string> singular_words(std::span<const std::string> words);
// The words of the folded text, not singularized.
std::vector<std::string> folded_words(std::string_view text);
// The match tokens of a phrase, an app name or a field: folded words, each singularized.
std::vector<std::string> phrase_tokens(std::string_view text);

TextIndex index_text(std::string_view text);
// The present texts joined with one space (so no token spans two texts), then as index_text.
TextIndex index_texts(std::span<const std::optional<std::string_view>> texts);
PhraseTerms non_generic_tokens(std::string_view text);

// An installed generic-word set. A handle stays usable after the set has been replaced.
class GenericWordSet {
  public:
    explicit GenericWordSet(std::vector<std::string> source);
    // The list exactly as it was installed.
    const std::vector<std::string>& source() const { return source_; }
    // Membership of a word that is already folded and singular.
    bool contains_token(std::string_view token) const { return words_.contains(token); }
    std::size_t size() const { return words_.size(); }

  private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    std::vector<std::string> source_;
    std::unordered_set<std::string, Hash, std::equal_to<>> words_;
};

// Installs the generic words (each folded and singularized; entries that fold to nothing are
// skipped). A call with the list already installed (same texts, same order) changes nothing and
// costs one comparison under a shared lock.
void set_generic_words(std::span<const std::string> words);
// True when the singular of the folded text is in the installed set; false when none is installed.
bool is_generic_word(std::string_view text);
// The installed set, or null when none is installed. Take it once to test many words.
std::shared_ptr<const GenericWordSet> generic_set();

// True when any character lies in a script written without spaces between words (Thai, Lao,
// Myanmar, Khmer, Japanese kana, Hangul, CJK ideographs).
bool has_asian_script(std::string_view text);
bool is_asian_script_char(char32_t c);

}  // namespace vorlaquin::rules
