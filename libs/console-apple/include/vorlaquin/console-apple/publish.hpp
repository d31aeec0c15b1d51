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
