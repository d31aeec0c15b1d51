// Phrase matching on top of the folded tokens of text_fold.hpp. Two families that must not be
// mixed up:
// - word matching (token_matches and what builds on it) is forgiving: inflected forms, compounds
//   that begin or end with the word, and elided articles glued to the word (l'application) match;
//   it rates how well an app's name carries a phrase;
// - term containment (contains_phrase_terms) is strict: every distinct non-generic token of the
//   phrase must be an exact token of the text.
// Scripts written without spaces compare by substring of the joined tokens in both families.
//
// All functions are pure apart from the generic-word test, and callable from any thread. Compile a
// phrase once (non_generic_tokens) and index a text once (index_text) to test many pairs.
//
// Phrases, names and fields come from agents and stores, so matching bounds what it reads and no
// text can make one test cost more than a few milliseconds: a phrase whose folded words hold more
// than kMaxPhraseChars characters matches nothing (no tracked phrase is that long), and of a name
// or field only the first kMaxFieldTokens words are searched (a description within its 4,000
// characters has fewer).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/rules/text_fold.hpp"

namespace vorlaquin::rules {

inline constexpr std::size_t kMaxPhraseChars = 200;
inline constexpr std::size_t kMaxFieldTokens = 2000;

// True when the words (folded tokens or terms of one phrase) hold more than kMaxPhraseChars
// characters together.
bool exceeds_phrase_limit(std::span<const std::string> words);

// The token first, then its stems without common European plural and verb endings.
std::vector<std::string> word_variants(std::string_view token);
// Does the candidate word match one of the phrase token's variants (equal, or a compound that
// ends with a 4+ character variant or begins with a 5+ character variant).
bool variants_match(const std::vector<std::string>& phrase_variants, std::string_view candidate);
// Does one word of an app name or field match one token of a phrase. Not symmetric: the
// candidate may be the longer compound.
bool token_matches(std::string_view candidate, std::string_view phrase_token);

// Does the phrase occur in one field (its first kMaxFieldTokens words): as a run of matching
// words, or as one compound word.
bool phrase_in_field(const TextIndex& field, const PhraseTerms& phrase);
// How well a search result's name (and subtitle) carries the phrase: 1.0 when the name or the
// subtitle carries it or the name carries its words in order; 0.5 when name and subtitle together
// carry every word and the name at least one non-generic word; else 0.0. Callers pass the
// result's `name` and optional `subtitle`.
float name_match_strength(const PhraseTerms& phrase, std::string_view name,
                          std::optional<std::string_view> subtitle);
// The same with the name and subtitle indexed once by the caller (index_text; an absent subtitle
// indexes as the empty text), for callers that match many phrases against the same results.
float name_match_strength(const PhraseTerms& phrase, const TextIndex& name,
                          const TextIndex& subtitle);

// The terms that containment looks for: the joined tokens for a phrase in a script without
// spaces, else the distinct non-generic tokens in order.
std::vector<std::string> phrase_terms(std::string_view phrase);
// True when every term of the phrase is in the text; a phrase without terms, or whose terms hold
// more than kMaxPhraseChars characters, is in no text.
bool contains_phrase_terms(const TextIndex& text, std::string_view phrase);

// True when `shorter` occurs in `longer` as whole words and is shorter in bytes. Both folded.
bool is_sub_phrase(std::string_view longer, std::string_view shorter);

// The settings of finding themes in review texts (the bad-review rule and the review insights).
struct ThemeOptions {
    std::vector<std::string> words;  // folded; a theme may not begin or end with one of them
    std::size_t max_words = 0;       // longest theme in words
    std::size_t max_candidates = 0;  // candidates that survive the first sort
    std::uint32_t min_count = 0;     // least number of reviews a candidate must come from
};

// `options` with its word list replaced by the folded `texts`, in order, leaving out texts that
// fold to nothing; every other field is kept.
ThemeOptions with_folded_phrases(ThemeOptions options, const std::vector<std::string>& texts);

}  // namespace vorlaquin::rules
