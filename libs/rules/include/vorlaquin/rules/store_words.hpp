// Store and platform words in listing name fields. Store review refuses a name, subtitle or short
// description that names a store, claims the platform owner's endorsement or starts with the
// owner's brand, and questions one that names the owner's platforms and devices.
// find_platform_mentions is pure and reads only its arguments and fixed word lists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/rules/listing.hpp"

namespace vorlaquin::rules {

enum class PlatformMentionKind {
    store_name,           // "app store", "google play", "play store"
    endorsement,          // "official apple", "by google", "apple approved"
    leading_owner_brand,  // a title that begins with "apple" or "google"
    platform_word,        // a platform, device or service of Apple or Google
};

struct PlatformMention {
    PlatformMentionKind kind = PlatformMentionKind::store_name;
    std::string text;  // lower case; the word list's spelling, with the text's neighbour word

    friend bool operator==(const PlatformMention&, const PlatformMention&) = default;
};

// Mentions in one field's text, unique by text, in the order: store names, endorsements, the
// leading brand, platform words (App Store only). Only the App Store title and subtitle and the
// Google Play title and short description are scanned; any other field gives an empty list.
std::vector<PlatformMention> find_platform_mentions(Store store, ListingField field,
                                                    std::string_view text);

}  // namespace vorlaquin::rules
