// What publishing would change: the listings to publish compared with the live ones, per locale.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/optimizer/records.hpp"
#include "vorlaquin/engine/views/field_sink.hpp"
#include "vorlaquin/rules/listing.hpp"

namespace vorlaquin::engine {

struct FieldChange {
    rules::ListingField field = rules::ListingField::title;
    std::optional<std::string> from;  // the live text trimmed; none when absent or blank
    std::string to;                   // the new text trimmed
    friend bool operator==(const FieldChange&, const FieldChange&) = default;
};

struct PublishPreviewRow {
    std::string locale;   // as in the listing to publish
    bool is_new = false;  // the app has no live listing in this locale
    std::vector<FieldChange> changes;
    friend bool operator==(const PublishPreviewRow&, const PublishPreviewRow&) = default;
};

struct ListingChanges {
    std::vector<PublishPreviewRow> rows;  // in the order of the listings to publish
    std::vector<std::string> unchanged;   // locales whose live listing already matches
};

// Each listing to publish meets the first live listing whose locale is the same ignoring ASCII
// case. Fields in the order title, subtitle, keywords, short description, promotional text,
// description; a field the listing leaves empty is never reported; texts are compared trimmed.
ListingChanges listing_changes_preview(const std::vector<rules::Listing>& live,
                                       const std::vector<rules::Listing>& to_publish);

// The members `rows` and `unchanged` of the open preview object; the callers add the source of the
// live listings.
void write_listing_changes(FieldSink& sink, const ListingChanges& changes);

}  // namespace vorlaquin::engine
