#include "vorlaquin/rules/text_match.hpp"

#include <algorithm>
#include <array>
#include <span>

#include <unicode/uchar.h>

#include "token_presence.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::rules {
namespace {

// French and Italian elided articles and pronouns that folding glues to the next word.
constexpr std::array<std::string_view, 9> kElisionPrefixes{"qu", "d", "l", "j", "n",
                                                           "s",  "m", "t", "c"};
constexpr std::string_view kElisionVowels = "aeiouhy";

bool is_word_letter(char32_t c) {
    if (c < 0x80) return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
    return c >= 0xAA && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

// What token matching needs to know of a word, found in one pass (ASCII without decoding).
struct WordShape {
    bool letters = false;  // non-empty and made only of letters
    bool asian = false;    // holds a character of a script written without spaces
    std::size_t chars = 0;
};

WordShape word_shape(std::string_view word) {
    WordShape shape;
    shape.letters = !word.empty();
    std::size_t pos = 0;
    while (pos < word.size()) {
        const auto byte = static_cast<unsigned char>(word[pos]);
        ++shape.chars;
        if (byte < 0x80) {
            ++pos;
            if (!((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z'))) {
                shape.letters = false;
            }
            continue;
        }
        const char32_t c = decode_utf8(word, pos);
        if (shape.letters && !is_word_letter(c)) shape.letters = false;
        if (!shape.asian && is_asian_script_char(c)) shape.asian = true;
    }
    return shape;
}

// The words of a name or field that matching searches.
std::span<const std::string> searched_tokens(const TextIndex& index) {
    return std::span(index.tokens).first(std::min(index.tokens.size(), kMaxFieldTokens));
}

bool contains_token(const std::vector<std::string>& tokens, std::string_view token) {
    for (const auto& t : tokens) {
        if (t == token) return true;
    }
    return false;
}

bool variant_pair_matches(std::string_view candidate, std::size_t candidate_chars,
                          std::string_view phrase, std::size_t phrase_chars) {
    if (candidate == phrase) return true;
    if (candidate_chars < phrase_chars + 3) return false;
    return (phrase_chars >= 4 && candidate.ends_with(phrase)) ||
           (phrase_chars >= 5 && candidate.starts_with(phrase));
}

}  // namespace

bool holds_exact(const TextIndex& index, std::string_view token) {
    if (has_asian_script(token)) return index.joined.find(token) != std::string::npos;
    return contains_token(index.tokens, token);
}

bool holds_matching(const TextIndex& index, std::string_view token) {
    if (has_asian_script(token)) return index.joined.find(token) != std::string::npos;
    for (const auto& t : searched_tokens(index)) {
        if (token_matches(t, token)) return true;
    }
    return false;
}

namespace {

// The variants of a word are all prefixes of it, so they are kept as views with their character
// counts: matching allocates nothing.
struct Variant {
    std::string_view text;
    std::size_t chars;
};

class Variants {
  public:
    Variants(std::string_view token, std::size_t chars) {
        items_[size_++] = {token, chars};
        add_stem(token, chars, "es", 5);
        add_stem(token, chars, "en", 5);
        add_stem(token, chars, "e", 5);
        add_stem(token, chars, "n", 5);
        add_stem(token, chars, "s", 5);
        add_stem(token, chars, "x", 3);
    }
    const Variant* begin() const { return items_.data(); }
    const Variant* end() const { return items_.data() + size_; }

  private:
    void add_stem(std::string_view token, std::size_t chars, std::string_view suffix,
                  std::size_t min_rest) {
        if (token.ends_with(suffix) && chars - suffix.size() >= min_rest) {
            items_[size_++] = {token.substr(0, token.size() - suffix.size()),
                               chars - suffix.size()};
        }
    }
    std::array<Variant, 7> items_{};
    std::size_t size_ = 0;
};

template <class PhraseVariants>
bool any_variant_pair_matches(const PhraseVariants& phrase_variants, std::string_view candidate,
                              std::size_t candidate_chars) {
    for (const Variant& c : Variants(candidate, candidate_chars)) {
        for (const Variant& p : phrase_variants) {
            if (variant_pair_matches(c.text, c.chars, p.text, p.chars)) return true;
        }
    }
    return false;
}

}  // namespace

std::vector<std::string> word_variants(std::string_view token) {
    std::vector<std::string> variants;
    for (const Variant& v : Variants(token, char_count(token))) variants.emplace_back(v.text);
    return variants;
}

bool variants_match(const std::vector<std::string>& phrase_variants, std::string_view candidate) {
    std::vector<Variant> views;
    views.reserve(phrase_variants.size());
    for (const auto& p : phrase_variants) views.push_back({p, char_count(p)});
    return any_variant_pair_matches(views, candidate, char_count(candidate));
}

bool token_matches(std::string_view candidate, std::string_view phrase_token) {
    if (candidate == phrase_token) return true;
    // Every way to match leaves the candidate at least as long as the phrase token less its
    // longest stripped ending (two ASCII bytes): decided before either word is scanned.
    if (candidate.size() + 2 < phrase_token.size()) return false;
    const WordShape candidate_shape = word_shape(candidate);
    if (!candidate_shape.letters) return false;
    const WordShape phrase_shape = word_shape(phrase_token);
    if (!phrase_shape.letters || phrase_shape.asian) return false;
    const Variants phrase_variants(phrase_token, phrase_shape.chars);
    if (any_variant_pair_matches(phrase_variants, candidate, candidate_shape.chars)) return true;
    for (std::string_view prefix : kElisionPrefixes) {
        if (!candidate.starts_with(prefix)) continue;
        const std::string_view rest = candidate.substr(prefix.size());
        const std::size_t rest_chars = candidate_shape.chars - prefix.size();
        if (rest_chars < 4 || kElisionVowels.find(rest.front()) == std::string_view::npos) {
            continue;
        }
        return rest == phrase_token || any_variant_pair_matches(phrase_variants, rest, rest_chars);
    }
    return false;
}

bool exceeds_phrase_limit(std::span<const std::string> words) {
    // One to four bytes a character: the byte count decides unless it lies in between.
    std::size_t bytes = 0;
    for (const auto& w : words) bytes += w.size();
    if (bytes <= kMaxPhraseChars) return false;
    if (bytes > 4 * kMaxPhraseChars) return true;
    std::size_t chars = 0;
    for (const auto& w : words) chars += char_count(w);
    return chars > kMaxPhraseChars;
}

bool phrase_in_field(const TextIndex& field, const PhraseTerms& phrase) {
    if (phrase.tokens.empty() || field.tokens.empty() || exceeds_phrase_limit(phrase.tokens))
        return false;
    if (has_asian_script(phrase.joined)) {
        return field.joined.find(phrase.joined) != std::string::npos;
    }
    const auto words = searched_tokens(field);
    if (phrase.tokens.size() > 1) {
        for (const auto& token : words) {
            if (token_matches(token, phrase.joined)) return true;
        }
    }
    const std::size_t n = phrase.tokens.size();
    for (std::size_t start = 0; start + n <= words.size(); ++start) {
        bool run = true;
        for (std::size_t i = 0; i < n && run; ++i) {
            run = token_matches(words[start + i], phrase.tokens[i]);
        }
        if (run) return true;
    }
    return false;
}

float name_match_strength(const PhraseTerms& phrase, const TextIndex& name_index,
                          const TextIndex& subtitle_index) {
    if (phrase.tokens.empty() || exceeds_phrase_limit(phrase.tokens)) return 0.0F;
    if (phrase_in_field(name_index, phrase) || phrase_in_field(subtitle_index, phrase)) {
        return 1.0F;
    }

    bool in_order = true;
    if (has_asian_script(phrase.joined)) {
        std::size_t from = 0;
        for (const auto& token : phrase.tokens) {
            const std::size_t at = name_index.joined.find(token, from);
            if (at == std::string::npos) {
                in_order = false;
                break;
            }
            from = at + token.size();
        }
    } else {
        const auto name_words = searched_tokens(name_index);
        std::size_t next = 0;
        for (const auto& token : phrase.tokens) {
            bool found = false;
            while (next < name_words.size() && !found) {
                found = token_matches(name_words[next], token);
                ++next;
            }
            if (!found) {
                in_order = false;
                break;
            }
        }
    }
    if (in_order) return 1.0F;

    // Name and subtitle indexed together: a space separates them, so the combined index is the
    // two indexes one after the other.
    std::string combined_joined;  // built for the first token in a script without spaces
    for (const auto& token : phrase.tokens) {
        bool present = false;
        if (has_asian_script(token)) {
            if (combined_joined.empty())
                combined_joined = name_index.joined + subtitle_index.joined;
            present = combined_joined.find(token) != std::string::npos;
        } else {
            present = holds_matching(name_index, token) || holds_matching(subtitle_index, token);
        }
        if (!present) return 0.0F;
    }
    for (const auto& token : phrase.non_generic) {
        if (holds_matching(name_index, token)) return 0.5F;
    }
    return 0.0F;
}

float name_match_strength(const PhraseTerms& phrase, std::string_view name,
                          std::optional<std::string_view> subtitle) {
    if (phrase.tokens.empty()) return 0.0F;
    return name_match_strength(phrase, index_text(name),
                               index_text(subtitle.value_or(std::string_view{})));
}

std::vector<std::string> phrase_terms(std::string_view phrase) {
    TextIndex index = index_text(phrase);
    for (const auto& token : index.tokens) {
        if (!has_asian_script(token)) continue;
        if (index.joined.empty()) return {};
        return {std::move(index.joined)};
    }
    const auto generic = generic_set();
    std::vector<std::string> terms;
    for (auto& token : index.tokens) {
        if (generic && generic->contains_token(token)) continue;
        if (!contains_token(terms, token)) terms.push_back(std::move(token));
    }
    return terms;
}

bool contains_phrase_terms(const TextIndex& text, std::string_view phrase) {
    const auto terms = phrase_terms(phrase);
    if (terms.empty() || exceeds_phrase_limit(terms)) return false;
    for (const auto& term : terms) {
        if (!holds_exact(text, term)) return false;
    }
    return true;
}

bool is_sub_phrase(std::string_view longer, std::string_view shorter) {
    if (shorter.size() >= longer.size()) return false;
    std::string framed_longer;
    framed_longer.reserve(longer.size() + 2);
    framed_longer.append(" ").append(longer).append(" ");
    std::string framed_shorter;
    framed_shorter.reserve(shorter.size() + 2);
    framed_shorter.append(" ").append(shorter).append(" ");
    return framed_longer.find(framed_shorter) != std::string::npos;
}

ThemeOptions with_folded_phrases(ThemeOptions options, const std::vector<std::string>& texts) {
    options.words.clear();
    for (const auto& text : texts) {
        std::string folded = fold_text(text);
        if (!folded.empty()) options.words.push_back(std::move(folded));
    }
    return options;
}

}  // namespace vorlaquin::rules
