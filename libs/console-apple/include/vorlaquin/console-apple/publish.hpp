// Publishing one locale's listing text to App Store Connect: the version localization (keywords,
// description, promotional text, what's new, marketing and support URLs), then the app info
// localization (name, subtitle, privacy policy URL). Only texts that differ from the console's
// are sent; a missing locale is created; a failed write is reported and does not stop the other.
// The call never fails as a whole: everything is in its LocalePublishOutcome.
//
// The engine's publishing workflow settles the version first and calls this once per locale, one
// locale after the other.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/console-apple/apps.hpp"
#include "vorlaquin/console-apple/client.hpp"
#include "vorlaquin/console-apple/versions.hpp"
#include "vorlaquin/rules/listing.hpp"
#include "vorlaquin/rules/listing_links.hpp"

namespace vorlaquin::console_apple {

// What the console held before the publish, and where to write.
struct PublishContext {
    std::string version_id;
    std::vector<AscAppInfoLocalization> app_info_localizations;
    std::vector<AscVersionLocalization> version_localizations;
    std::map<std::string, rules::ListingLinks> links;  // by locale, matched exactly
    std::optional<std::string> app_info_id;            // the editable app info, if any
    std::optional<std::string> primary_locale;
};

struct FieldChange {
    rules::ListingField field = rules::ListingField::title;
    std::optional<std::string> old_text;  // absent when the console had none
    std::string new_text;
    friend bool operator==(const FieldChange&, const FieldChange&) = default;
};

enum class PublishStatus { Created, Updated, Unchanged, Failed };

struct LocalePublishOutcome {
    std::string locale;                     // the listing's locale, trimmed
    std::vector<FieldChange> changes;       // version fields first, then title and subtitle
    std::vector<std::string> notes;         // for the user, in the order they arose
    std::optional<std::string> error;       // every error text of the call, joined with "; "
    std::optional<std::string> name_taken;  // the name another app already uses
    PublishStatus status = PublishStatus::Unchanged;
};

// Writes the listing's changed texts (its short description is not used) and reports.
LocalePublishOutcome publish_locale_listing(const AscClient& client, const PublishContext& context,
                                            const rules::Listing& listing);

// A change when the listing's text is present and differs exactly from the console's (absent
// counting as ""): an empty text clears, an absent one never touches the console.
std::optional<FieldChange> field_change(rules::ListingField field,
                                        const std::optional<std::string>& console_text,
                                        const std::optional<std::string>& listing_text);

// The trimmed new text when it is present, not blank, and differs from the console's text trimmed
// the same way; then "{label} updated" is added to `notes`. Links cannot be cleared this way.
std::optional<std::string> link_change(std::string_view label,
                                       const std::optional<std::string>& console_text,
                                       const std::optional<std::string>& new_text,
                                       std::vector<std::string>& notes);

}  // namespace vorlaquin::console_apple

namespace vorlaquin::console_apple {

// ---- before any locale is written: the listing checks and the version that receives them

// Checks every listing in order, failing on the first problem with InvalidInput: "invalid locale
// '{}'" (the trimmed locale empty or holding anything but ASCII letters, digits and '-'),
// "duplicate locale '{}'" (trimmed, ASCII case ignored), "{locale}: {Field} is {n} characters
// (limit {m})" for title, subtitle, keywords, promotional text and description, counted in
// characters. Gives the warnings: "{locale}: short description is a Google Play field and was
// ignored".
Result<std::vector<std::string>, AscError> check_publish_listings(
    const std::vector<rules::Listing>& listings);

// The trimmed version string as numbers separated by "."; InvalidInput "invalid version string
// '{}'" (the string as given) otherwise.
Result<std::vector<std::uint64_t>, AscError> parse_version_string(std::string_view version);

enum class VersionActionKind { reused, created, renamed };

struct VersionAction {
    VersionActionKind kind = VersionActionKind::reused;
    std::string from;  // renamed: the editable version's former version string
    friend bool operator==(const VersionAction&, const VersionAction&) = default;
};

struct PublishVersion {
    AscVersion version;
    VersionAction action;
};

// The iOS version a publish writes into: the editable one (renamed to `version_string` when its
// own differs), else a new one; a version with that string that is not editable gives VersionBusy
// while Apple works on it, else InvalidInput "version {} already exists and is not editable; pick
// a newer version". A create answered 409 looks again: an editable version is used as above, else
// the latest in-flight one gives VersionBusy, else the 409 error stands.
Result<PublishVersion, AscError> settle_publish_version(const AscClient& client,
                                                        std::string_view app_id,
                                                        std::string_view version_string);

}  // namespace vorlaquin::console_apple
