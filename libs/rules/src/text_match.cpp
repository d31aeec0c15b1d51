#include "vorlaquin/rules/text_match.hpp"

#include <array>

#include <unicode/uchar.h>

#include "vorlaquin/base/text.hpp"
#include "token_presence.hpp"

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

bool all_letters(std::string_view word) {
    if (word.empty()) return false;
    std::size_t pos = 0;
    while (pos < word.size()) {
        if (!is_word_letter(decode_utf8(word, pos))) return false;
    }
    return true;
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
    for (const auto& t : index.tokens) {
        if (token_matches(t, token)) return true;
    }
    return false;
}

std::vector<std::string> word_variants(std::string_view token) {
    std::vector<std::string> variants{std::string(token)};
    const std::size_t chars = char_count(token);
    const auto add_stem = [&](std::string_view suffix, std::size_t min_rest) {
        if (token.ends_with(suffix) && chars - suffix.size() >= min_rest) {
            variants.emplace_back(token.substr(0, token.size() - suffix.size()));
        }
    };
    add_stem("es", 5);
    add_stem("en", 5);
    add_stem("e", 5);
    add_stem("n", 5);
    add_stem("s", 5);
    add_stem("x", 3);
    return variants;
}

bool variants_match(const std::vector<std::string>& phrase_variants, std::string_view candidate) {
    const auto candidate_variants = word_variants(candidate);
    for (const auto& c : candidate_variants) {
        const std::size_t c_chars = char_count(c);
        for (const auto& p : phrase_variants) {
            if (variant_pair_matches(c, c_chars, p, char_count(p))) return true;
        }
    }
    return false;
}

bool token_matches(std::string_view candidate, std::string_view phrase_token) {
    if (candidate == phrase_token) return true;
    if (!all_letters(candidate) || !all_letters(phrase_token)) return false;
    if (has_asian_script(phrase_token)) return false;
    const auto phrase_variants = word_variants(phrase_token);
    if (variants_match(phrase_variants, candidate)) return true;
    for (std::string_view prefix : kElisionPrefixes) {
        if (!candidate.starts_with(prefix)) continue;
        const std::string_view rest = candidate.substr(prefix.size());
        if (char_count(rest) < 4 || kElisionVowels.find(rest.front()) == std::string_view::npos) {
            continue;
        }
        return rest == phrase_token || variants_match(phrase_variants, rest);
    }
    return false;
}

bool phrase_in_field(const TextIndex& field, const PhraseTerms& phrase) {
    if (phrase.tokens.empty() || field.tokens.empty()) return false;
    if (has_asian_script(phrase.joined)) {
        return field.joined.find(phrase.joined) != std::string::npos;
    }
    if (phrase.tokens.size() > 1) {
        for (const auto& token : field.tokens) {
            if (token_matches(token, phrase.joined)) return true;
        }
    }
    const std::size_t n = phrase.tokens.size();
    for (std::size_t start = 0; start + n <= field.tokens.size(); ++start) {
        bool run = true;
        for (std::size_t i = 0; i < n && run; ++i) {
            run = token_matches(field.tokens[start + i], phrase.tokens[i]);
        }
        if (run) return true;
    }
    return false;
}

float name_match_strength(const PhraseTerms& phrase, std::string_view name,
                          std::optional<std::string_view> subtitle) {
    if (phrase.tokens.empty()) return 0.0F;
    const TextIndex name_index = index_text(name);
    const TextIndex subtitle_index = index_text(subtitle.value_or(std::string_view{}));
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
        std::size_t next = 0;
        for (const auto& token : phrase.tokens) {
            bool found = false;
            while (next < name_index.tokens.size() && !found) {
                found = token_matches(name_index.tokens[next], token);
                ++next;
            }
            if (!found) {
                in_order = false;
                break;
            }
        }
    }
    if (in_order) return 1.0F;

    const std::optional<std::string_view> both[] = {name, subtitle};
    const TextIndex combined = index_texts(both);
    for (const auto& token : phrase.tokens) {
        if (!holds_matching(combined, token)) return 0.0F;
    }
    for (const auto& token : phrase.non_generic) {
        if (holds_matching(name_index, token)) return 0.5F;
    }
    return 0.0F;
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
    if (terms.empty()) return false;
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

}  // namespace vorlaquin::rules
