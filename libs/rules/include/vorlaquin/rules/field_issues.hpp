// The hard store rules applied to the copy of one listing locale: field limits, fields a store
// does not have, the App Store keyword-field format, words the App Store title, subtitle and
// keyword field repeat, store and platform names, and price or ranking claims in a Google Play
// title. Pure; the only shared state read is the generic-word set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/rules/listing.hpp"
#include "vorlaquin/rules/store_words.hpp"

namespace vorlaquin::rules {

struct OverLimitIssue {
    ListingField field;
    std::size_t chars = 0;  // code points of the untrimmed text
    std::uint32_t limit = 0;
    friend bool operator==(const OverLimitIssue&, const OverLimitIssue&) = default;
};
// A present field that the store does not have.
struct NotUsedByStoreIssue {
    ListingField field;
    friend bool operator==(const NotUsedByStoreIssue&, const NotUsedByStoreIssue&) = default;
};
struct RepeatedWordIssue {
    ListingField field;
    std::string word;    // folded and singular
    ListingField other;  // where the word occurred first (keywords for a repeat inside keywords)
    friend bool operator==(const RepeatedWordIssue&, const RepeatedWordIssue&) = default;
};
struct SpaceAfterCommaIssue {
    ListingField field = ListingField::keywords;
    friend bool operator==(const SpaceAfterCommaIssue&, const SpaceAfterCommaIssue&) = default;
};
struct EmptyKeywordEntryIssue {
    ListingField field = ListingField::keywords;
    friend bool operator==(const EmptyKeywordEntryIssue&, const EmptyKeywordEntryIssue&) = default;
};
struct PlatformMentionIssue {
    ListingField field;
    PlatformMentionKind kind;
    std::string text;
    friend bool operator==(const PlatformMentionIssue&, const PlatformMentionIssue&) = default;
};
struct PromotionalClaimIssue {
    ListingField field = ListingField::title;
    std::string word;  // the claim word found, or "#1"
    friend bool operator==(const PromotionalClaimIssue&, const PromotionalClaimIssue&) = default;
};

using FieldIssue =
    std::variant<OverLimitIssue, NotUsedByStoreIssue, RepeatedWordIssue, SpaceAfterCommaIssue,
                 EmptyKeywordEntryIssue, PlatformMentionIssue, PromotionalClaimIssue>;

ListingField issue_field(const FieldIssue& issue);

// In the order: limits and unused fields, keyword format, repeats, platform mentions, claims.
std::vector<FieldIssue> listing_field_issues(Store store, const Listing& listing);

// True when the phrase's folded singular words occur as consecutive words of the text (by
// substring of the joined words for scripts without spaces).
bool contains_phrase_words(std::string_view text, std::string_view phrase);

}  // namespace vorlaquin::rules
