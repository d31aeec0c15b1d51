#include "vorlaquin/rules/brands.hpp"

#include <algorithm>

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

std::u32string code_points(std::string_view s) {
    std::u32string out;
    std::size_t pos = 0;
    while (pos < s.size()) out.push_back(decode_utf8(s, pos));
    return out;
}

// Levenshtein distance of at most one, over characters.
bool within_one_edit(const std::u32string& a, const std::u32string& b) {
    const std::size_t m = a.size();
    const std::size_t n = b.size();
    if ((m > n ? m - n : n - m) > 1) return false;
    std::size_t i = 0;
    while (i < m && i < n && a[i] == b[i]) ++i;
    // After the first difference the rest must agree under one substitution, insertion or
    // deletion.
    if (m == n)
        return std::equal(a.begin() + std::min(i + 1, m), a.end(), b.begin() + std::min(i + 1, n));
    if (m > n) return std::equal(a.begin() + i + 1, a.end(), b.begin() + i);
    return std::equal(a.begin() + i, a.end(), b.begin() + i + 1);
}

bool fuzzy_matches(std::string_view word, std::string_view term) {
    if (word == term) return true;
    const auto w = code_points(word);
    const auto t = code_points(term);
    return w.size() >= 5 && t.size() >= 5 && within_one_edit(w, t);
}

bool contains_run(const std::vector<std::string>& words, const std::vector<std::string>& run) {
    if (run.empty() || words.size() < run.size()) return false;
    return std::ranges::search(words, run).begin() != words.end();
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
        if (words.empty()) continue;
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
    const auto add = [&](std::string term) {
        if (std::ranges::find(terms, term) == terms.end()) terms.push_back(std::move(term));
    };
    for (const auto& phrase : phrases) {
        for (auto& term : phrase_terms(phrase)) add(std::move(term));
        if (!has_asian_script(phrase)) continue;
        const auto generic = generic_set();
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
    return std::ranges::any_of(terms, [&](const std::string& term) {
        if (has_asian_script(term)) return joined.find(term) != std::string::npos;
        return std::ranges::find(words, term) != words.end();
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
        const auto words = phrase_tokens(trimmed);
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
