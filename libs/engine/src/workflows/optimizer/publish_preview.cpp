#include "vorlaquin/engine/optimizer/publish_preview.hpp"

#include <algorithm>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/optimizer/records.hpp"

namespace vorlaquin::engine {

namespace {

// The order the preview lists fields in: the promotional text before the description.
constexpr rules::ListingField kPreviewFieldOrder[] = {
    rules::ListingField::title,           rules::ListingField::subtitle,
    rules::ListingField::keywords,        rules::ListingField::short_description,
    rules::ListingField::promotional_text, rules::ListingField::description};

const rules::Listing* live_listing_for(const std::vector<rules::Listing>& live,
                                       std::string_view locale) {
    for (const rules::Listing& listing : live) {
        if (iequals_ascii(listing.locale, locale)) return &listing;
    }
    return nullptr;
}

}  // namespace

ListingChanges listing_changes_preview(const std::vector<rules::Listing>& live,
                                       const std::vector<rules::Listing>& to_publish) {
    ListingChanges out;
    for (const rules::Listing& listing : to_publish) {
        const rules::Listing* current = live_listing_for(live, listing.locale);
        PublishPreviewRow row{listing.locale, current == nullptr, {}};
        for (rules::ListingField field : kPreviewFieldOrder) {
            const auto& wanted = rules::listing_field_text(listing, field);
            if (!wanted) continue;
            const std::string_view to = trim_unicode(*wanted);
            if (to.empty()) continue;
            std::optional<std::string> from;
            if (current != nullptr) {
                if (const auto& held = rules::listing_field_text(*current, field)) {
                    const std::string_view trimmed = trim_unicode(*held);
                    if (!trimmed.empty()) from = std::string(trimmed);
                }
            }
            if (from && *from == to) continue;
            row.changes.push_back(FieldChange{field, std::move(from), std::string(to)});
        }
        if (row.changes.empty() && current != nullptr) {
            out.unchanged.push_back(listing.locale);
        } else {
            out.rows.push_back(std::move(row));
        }
    }
    return out;
}

void write_listing_changes(FieldSink& sink, const ListingChanges& changes) {
    sink.key("rows");
    sink.begin_array();
    for (const PublishPreviewRow& row : changes.rows) {
        sink.begin_object();
        sink.key("locale");
        sink.text(row.locale);
        sink.key("isNew");
        sink.boolean(row.is_new);
        sink.key("changes");
        sink.begin_array();
        for (const FieldChange& change : row.changes) {
            sink.begin_object();
            sink.key("field");
            sink.text(wire::wire_name(change.field));
            sink.key("from");
            sink.text(change.from);
            sink.key("to");
            sink.text(change.to);
            sink.end_object();
        }
        sink.end_array();
        sink.end_object();
    }
    sink.end_array();
    sink.key("unchanged");
    sink.begin_array();
    for (const std::string& locale : changes.unchanged) sink.text(locale);
    sink.end_array();
}

}  // namespace vorlaquin::engine
