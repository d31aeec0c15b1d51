// Play store listings: reading an app's listings and publishing new listing text, each through
// one edit. A publish writes every language into one edit and commits it, or deletes it so that
// nothing reaches the store: all languages or none. Only title, short description and full
// description reach Play; the App Store fields are left out with a warning. Calls block their
// thread and hold the package's edit lock from open to commit or delete.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/base/result.hpp"
#include "vorlaquin/console-google/edits.hpp"
#include "vorlaquin/rules/listing.hpp"

namespace vorlaquin::console_google {

struct PlayListingSummary {
    std::string package;
    std::vector<std::string> languages;           // in Play's order
    std::optional<std::string> default_language;  // from the app details
    std::optional<std::string> title;             // of the default language's listing
};

struct FieldChange {
    rules::ListingField field = rules::ListingField::title;
    std::optional<std::string> before;
    std::string after;
    friend bool operator==(const FieldChange&, const FieldChange&) = default;
};

enum class LocaleAction { created, updated, unchanged };
// "created", "updated", "unchanged".
std::string_view locale_action_name(LocaleAction action);

struct PlayLocaleResult {
    std::string locale;  // trimmed, case kept
    LocaleAction action = LocaleAction::unchanged;
    std::vector<FieldChange> fields;
};

struct PlayPublishOutcome {
    std::string package;
    std::vector<PlayLocaleResult> locales;  // one per input listing, in input order
    std::vector<DetailChange> details;
    std::vector<std::string> warnings;
    bool committed = false;
    bool sent_for_review = false;
};

// Open, read the details and the listings, delete; the summary or the first read's error.
Result<PlayListingSummary, PlayError> read_play_listing(const PlayClient& client,
                                                        std::string_view package);
// A token first (so a key problem shows before the package is looked at), then the summary.
Result<PlayListingSummary, PlayError> check_play_access(const PlayClient& client,
                                                        std::string_view package);

rules::Listing play_listing_to_listing(const PlayListing& listing);

// Title, short description and description, in that order: a present requested value that
// differs byte for byte from Play's (absent compares as empty) is a change.
std::vector<FieldChange> diff_listing_fields(const rules::Listing& requested,
                                             const PlayListing* current);

// Checks every listing before any request (language code, duplicates after ASCII lower-casing,
// lengths 30/80/4000), then opens one edit, writes what changed, writes the details when given,
// and validates and commits, or deletes when nothing changed. Any failure once the edit is open
// deletes it and gives EditFailed.
Result<PlayPublishOutcome, PlayError> publish_play_listings(
    const PlayClient& client, std::string_view package, std::vector<rules::Listing> listings,
    const std::optional<AppDetails>& details, bool send_for_review);

}  // namespace vorlaquin::console_google
