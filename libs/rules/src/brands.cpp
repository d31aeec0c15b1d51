#include "vorlaquin/rules/brands.hpp"

#include <algorithm>
#include <unordered_set>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/rules/text_fold.hpp"
#include "vorlaquin/rules/text_match.hpp"

namespace vorlaquin::rules {
namespace {

std::string concatenation(const std::vector<std::string>& words) {
    std::string joined;
    for (const auto& w : words) joined += w;
    return joined;
}

// Levenshtein distance of at most one over characters, for two words of at least 5 characters.
// Cheap tests first: a character takes one to four bytes, so byte lengths far apart settle it
// before any character is counted, and nothing is copied.
bool fuzzy_matches(std::string_view word, std::string_view term) {
    if (word == term) return true;
    const std::size_t shorter = std::min(word.size(), term.size());
    const std::size_t longer = std::max(word.size(), term.size());
    if ((longer + 3) / 4 > shorter + 1) return false;
    const std::size_t m = char_count(word);
    const std::size_t n = char_count(term);
    if (m < 5 || n < 5 || (m > n ? m - n : n - m) > 1) return false;
    // The first character that differs; the bytes before it agree, so it starts at the same
    // offset in both words.
    std::size_t at = 0;
    while (at < word.size() && at < term.size() && word[at] == term[at]) ++at;
    if (at == word.size() || at == term.size()) return true;  // one extra character at the end
    const auto continues = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    while (at > 0 && (continues(word[at]) || continues(term[at]))) --at;
    std::size_t word_next = at;
    std::size_t term_next = at;
    decode_utf8(word, word_next);
    decode_utf8(term, term_next);
    // After it the rest must agree under one substitution, deletion or insertion.
    if (m == n) return word.substr(word_next) == term.substr(term_next);
    if (m > n) return word.substr(word_next) == term.substr(at);
    return word.substr(at) == term.substr(term_next);
}

bool contains_run(const std::vector<std::string>& words, const std::vector<std::string>& run) {
    if (run.empty() || words.size() < run.size()) return false;
    return std::search(words.begin(), words.end(), run.begin(), run.end()) != words.end();
}

struct OwnName {
    std::vector<std::string> words;
    std::string joined;
};

struct AcceptedBrand {
    std::string display;
    std::vector<std::string> words;
    std::string joined;
};

std::vector<AcceptedBrand> accept_brands(const CopyContext& context,
                                         const std::vector<std::string>& terms) {
    std::vector<OwnName> own;
    for (const auto& name : context.own_names) {
        OwnName o{phrase_tokens(name), {}};
        o.joined = concatenation(o.words);
        own.push_back(std::move(o));
    }
    const auto generic = generic_set();
    std::vector<AcceptedBrand> accepted;
    for (const auto& brand : context.competitor_brands) {
        std::vector<std::string> words = phrase_tokens(brand);
        // Longer than any search phrase: not a brand that copy could be refused for.
        if (words.empty() || exceeds_phrase_limit(words)) continue;
        std::string joined = concatenation(words);
        const bool distinct = std::ranges::any_of(words, [&](const std::string& w) {
            if (generic && generic->contains_token(w)) return false;
            return std::ranges::none_of(terms,
                                        [&](const std::string& t) { return fuzzy_matches(w, t); });
        });
        if (!distinct) continue;
        if (has_asian_script(joined)) {
            if (char_count(joined) < 2) continue;
            const bool own_holds = std::ranges::any_of(
                own, [&](const OwnName& o) { return o.joined.find(joined) != std::string::npos; });
            if (own_holds) continue;
        } else {
            if (words.size() == 1 && char_count(words.front()) < 4) continue;
            const bool shares_own = std::ranges::any_of(
                own, [&](const OwnName& o) { return contains_run(o.words, words); });
            if (shares_own) continue;
        }
        const bool duplicate =
            std::ranges::any_of(accepted, [&](const AcceptedBrand& a) { return a.words == words; });
        if (duplicate) continue;
        accepted.push_back({std::string(trim_unicode(brand)), std::move(words), std::move(joined)});
    }
    return accepted;
}

}  // namespace

std::vector<std::string> tracked_terms(std::span<const std::string> phrases) {
    std::vector<std::string> terms;
    std::unordered_set<std::string> seen;
    const auto add = [&](std::string term) {
        if (seen.insert(term).second) terms.push_back(std::move(term));
    };
    const auto generic = generic_set();
    for (const auto& phrase : phrases) {
        auto phrase_words = phrase_terms(phrase);
        if (exceeds_phrase_limit(phrase_words)) continue;  // matches nothing
        for (auto& term : phrase_words) add(std::move(term));
        if (!has_asian_script(phrase)) continue;
        for (auto& token : phrase_tokens(phrase)) {
            if (char_count(token) < 2 || (generic && generic->contains_token(token))) continue;
            add(std::move(token));
        }
    }
    return terms;
}

bool contains_any_term(std::string_view text, std::span<const std::string> terms) {
    const auto words = phrase_tokens(text);
    if (words.empty()) return false;
    const std::string joined = concatenation(words);
    const std::unordered_set<std::string_view> word_set(words.begin(), words.end());
    return std::ranges::any_of(terms, [&](const std::string& term) {
        if (has_asian_script(term)) return joined.find(term) != std::string::npos;
        return word_set.contains(term);
    });
}

std::vector<CopyFinding> find_competitor_brands(const CopyContext& context,
                                                const Listing& listing) {
    std::vector<CopyFinding> findings;
    const auto terms = tracked_terms(context.tracked_phrases);
    const auto brands = accept_brands(context, terms);
    if (brands.empty()) return findings;
    for (ListingField field : store_fields(context.store)) {
        const auto& text = listing_field_text(listing, field);
        if (!text) continue;
        const std::string_view trimmed = trim_unicode(*text);
        if (trimmed.empty()) continue;
        auto words = phrase_tokens(trimmed);
        if (words.size() > kMaxFieldTokens) words.resize(kMaxFieldTokens);  // searched part
        const std::string joined = concatenation(words);
        CopyFinding finding{.field = field,
                            .level = ListingCheckLevel::warning,
                            .kind = ListingCheckKind::competitor_brand};
        for (const auto& brand : brands) {
            const bool named = has_asian_script(brand.joined)
                                   ? joined.find(brand.joined) != std::string::npos
                                   : contains_run(words, brand.words);
            if (named) finding.words.push_back(brand.display);
        }
        if (!finding.words.empty()) findings.push_back(std::move(finding));
    }
    return findings;
}

}  // namespace vorlaquin::rules
