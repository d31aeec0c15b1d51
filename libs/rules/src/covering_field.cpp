#include "vorlaquin/rules/covering_field.hpp"

#include <algorithm>
#include <array>

#include "token_presence.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/rules/text_match.hpp"

namespace vorlaquin::rules {
namespace {

constexpr std::array<ListingField, 3> kAppleIndexed{ListingField::title, ListingField::subtitle,
                                                    ListingField::keywords};
constexpr std::array<ListingField, 2> kGoogleIndexed{ListingField::title,
                                                     ListingField::short_description};

std::span<const ListingField> indexed_fields(Store store) {
    if (store == Store::google) return kGoogleIndexed;
    return kAppleIndexed;
}

}  // namespace

std::optional<CoverageField> covering_field(Store store, const Listing& listing,
                                            std::string_view phrase) {
    TextIndex phrase_index = index_text(phrase);
    const PhraseTerms terms{std::move(phrase_index.tokens), std::move(phrase_index.joined), {}};
    if (terms.tokens.empty()) return std::nullopt;
    std::vector<std::optional<std::string_view>> texts;
    for (ListingField field : indexed_fields(store)) {
        const auto& text = listing_field_text(listing, field);
        if (!text || trim_unicode(*text).empty()) continue;
        if (phrase_in_field(index_text(*text), terms)) return to_coverage_field(field);
        texts.emplace_back(*text);
    }
    const TextIndex combined = index_texts(texts);
    const bool spread = std::ranges::all_of(
        terms.tokens, [&](const std::string& token) { return holds_matching(combined, token); });
    if (spread) return CoverageField::combined;
    return std::nullopt;
}

bool is_scattered_coverage(Store store, CoverageField field, std::string_view phrase) {
    if (store == Store::google) return false;
    if (field == CoverageField::combined) return true;
    return field == CoverageField::keywords && phrase_tokens(phrase).size() > 1;
}

}  // namespace vorlaquin::rules
