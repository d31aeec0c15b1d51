// Repeated and plural words in listing copy. Store search indexes each word of the name fields
// once, so a word written twice (or once singular, once plural) wastes characters, and on Google
// Play reads as stuffing. Pure apart from the generic-word set.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/rules/listing.hpp"

namespace vorlaquin::rules {

// One word of a field: as written (lower-cased, marks kept) and folded.
struct CopyWord {
    std::string written;
    std::string folded;
    friend bool operator==(const CopyWord&, const CopyWord&) = default;
};

struct RepeatedWord {
    ListingField field;  // the later occurrence's field
    ListingField other;  // the first occurrence's field (equal to `field` inside one field)
    std::string word;    // the later occurrence's written form
    friend bool operator==(const RepeatedWord&, const RepeatedWord&) = default;
};

struct PluralPair {
    std::string later;  // written forms
    ListingField field;
    ListingField other;
    std::string earlier;
    friend bool operator==(const PluralPair&, const PluralPair&) = default;
};

struct RepeatedWords {
    std::vector<RepeatedWord> repeats;
    std::vector<PluralPair> plurals;
};

// Cuts a field into words at everything that is not a letter, number, mark or apostrophe.
std::vector<CopyWord> split_copy_words(std::string_view text);

// Words repeated across the given fields (in the given order), each reported once. One-character
// words, numbers, generic words and connecting words never count. Plural pairs arise only when
// `english` (the listing's language code is exactly "en").
RepeatedWords find_repeated_words(const Listing& listing, std::span<const ListingField> fields,
                                  bool english);

}  // namespace vorlaquin::rules
