// Listing copy checks: one listing locale's copy reviewed against the store rules and the
// product's copy rules (limits, short fields, keyword room and format, repeats and plurals,
// wasted keyword words, store and platform names, claims, competitor brands, fields without a
// tracked phrase, a description without a hook or a call to action).
//
// check_listing_copy is a pure function of the listing, the context the caller assembles and the
// process-wide generic-word set (text_fold.hpp): without an installed set no word counts as
// generic, so load the scoring tables first. It never fails and may run on any thread. Findings
// carry no message; a caller that shows one makes a ListingCheck by adding it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/rules/listing.hpp"

namespace vorlaquin::rules {

enum class ListingCheckKind {
    over_limit,
    short_field,
    keyword_room,
    repeated_word,
    plural_duplicate,
    space_after_comma,
    empty_keyword_entry,
    wasted_word,
    competitor_brand,
    no_tracked_phrase,
    no_hook,
    no_call_to_action,
    platform_name,
    promotional_claim,
};

// In this order, which is also their rank in sorting.
enum class ListingCheckLevel { error, warning, suggestion };

std::string_view listing_check_kind_name(ListingCheckKind kind);
std::optional<ListingCheckKind> parse_listing_check_kind(std::string_view name);
std::string_view listing_check_level_name(ListingCheckLevel level);
std::optional<ListingCheckLevel> parse_listing_check_level(std::string_view name);

struct CopyFinding {
    ListingField field = ListingField::title;
    ListingCheckLevel level = ListingCheckLevel::warning;
    ListingCheckKind kind = ListingCheckKind::over_limit;
    std::vector<std::string> words;      // offending words, brands or mentions
    std::optional<std::uint32_t> count;  // a character count or the unused room
    std::optional<ListingField> other;   // the first field of a repeat
    friend bool operator==(const CopyFinding&, const CopyFinding&) = default;
};

// What views, next actions and agents receive: a finding with its message.
struct ListingCheck {
    ListingField field = ListingField::title;
    ListingCheckLevel level = ListingCheckLevel::warning;
    ListingCheckKind kind = ListingCheckKind::over_limit;
    std::vector<std::string> words;
    std::optional<std::uint32_t> count;
    std::optional<ListingField> other;
    std::string message;
};

ListingCheck with_message(const CopyFinding& finding, std::string message);
// {"field", "level", "kind", "words", "count", "other", "message"} in this order; absent count and
// other are null.
void to_json(nlohmann::ordered_json& json, const ListingCheck& check);

struct CopyContext {
    std::vector<std::string> tracked_phrases;    // in markets whose language matches the locale
    std::vector<std::string> competitor_brands;  // brand names of the project's rival apps
    std::vector<std::string> own_names;          // the app's name, its brand part, other names
    std::vector<std::string> keyword_filler_words;
    std::uint32_t min_keyword_room = 15;  // smallest unused keyword room worth reporting
    Store store = Store::apple;
};

// The language code of a locale: the part before the first "-" or "_", ASCII lower-cased.
std::string locale_language_code(std::string_view locale);

// Whether two locale codes name the same listing language: equal ignoring ASCII case; otherwise
// never when both carry a region ("-" or "_"); otherwise when their language codes are equal. So
// "en" matches "en-US", while "en-GB" does not match "en-US".
bool locales_match(std::string_view a, std::string_view b);

// The findings sorted stably by the field's position among the store's fields (unused fields
// last), then by level.
std::vector<CopyFinding> check_listing_copy(const Listing& listing, const CopyContext& context);

}  // namespace vorlaquin::rules
