#include "vorlaquin/engine/optimizer/field_changes.hpp"

#include <algorithm>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/storage/change_events.hpp"

namespace vorlaquin::engine {

namespace {

using rules::ListingField;

std::optional<std::string> trimmed_or_none(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const std::string_view t = trim_unicode(*text);
    if (t.empty()) return std::nullopt;
    return std::string(t);
}

std::string sorted_keyword_terms(std::string_view text) {
    std::vector<std::string> terms;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) comma = text.size();
        std::string term = unicode_lower(trim_unicode(text.substr(start, comma - start)));
        if (!term.empty()) terms.push_back(std::move(term));
        start = comma + 1;
    }
    std::ranges::sort(terms);
    terms.erase(std::unique(terms.begin(), terms.end()), terms.end());
    std::string out;
    for (const std::string& term : terms) {
        if (!out.empty()) out += ',';
        out += term;
    }
    return out;
}

std::string single_spaced(std::string_view text) {
    std::string out;
    bool gap = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t begin = pos;
        if (is_unicode_whitespace(decode_utf8(text, pos))) {
            gap = true;
            continue;
        }
        if (gap && !out.empty()) out += ' ';
        gap = false;
        out.append(text.substr(begin, pos - begin));
    }
    return out;
}

}  // namespace

std::optional<std::string> comparable_field_text(ListingField field,
                                                 const std::optional<std::string>& text) {
    const auto trimmed = trimmed_or_none(text);
    if (!trimmed) return std::nullopt;
    if (field == ListingField::keywords) return sorted_keyword_terms(*trimmed);
    return single_spaced(*trimmed);
}

std::vector<FieldEdit> listing_text_changes(const std::optional<rules::Listing>& before,
                                            const rules::Listing& after, bool only_set_fields) {
    static const rules::Listing kNothing;
    const rules::Listing& old = before ? *before : kNothing;
    std::vector<FieldEdit> out;
    for (const ListingField field : rules::kListingFields) {
        const auto& was = rules::listing_field_text(old, field);
        const auto& now = rules::listing_field_text(after, field);
        if (only_set_fields && !trimmed_or_none(now)) continue;
        const auto a = comparable_field_text(field, was);
        const auto b = comparable_field_text(field, now);
        if (a == b) continue;
        out.push_back(FieldEdit{after.locale, field, trimmed_or_none(was), trimmed_or_none(now)});
    }
    return out;
}

std::vector<FieldEdit> changes_from_stored_listing(
    const std::optional<storage::StoredListing>& stored, const rules::Listing& after) {
    if (!stored) return listing_text_changes(std::nullopt, after, false);
    const rules::Listing old{stored->locale,           stored->title,
                             stored->subtitle,         stored->keywords,
                             stored->short_description, stored->description,
                             stored->promotional_text};
    std::vector<FieldEdit> out = listing_text_changes(old, after, false);
    if (stored->source == storage::ListingSource::public_page) {
        std::erase_if(out, [](const FieldEdit& e) {
            return !e.before &&
                   (e.field == ListingField::keywords || e.field == ListingField::promotional_text);
        });
    }
    return out;
}

storage::StorageResult<void> record_listing_changes(storage::Connection& conn,
                                                    std::int64_t project_id, Day day,
                                                    const std::optional<std::string>& version,
                                                    const std::vector<FieldEdit>& edits,
                                                    UtcTime now) {
    if (edits.empty()) return {};
    storage::NewChangeEvent event;
    event.kind = storage::ChangeKind::publish;
    event.day = day;
    event.version = version;
    for (const FieldEdit& edit : edits) {
        event.fields.push_back(
            storage::ChangeFieldRow{edit.locale, edit.field, edit.before, edit.after});
    }
    VQ_TRY(storage::insert_change_event(conn, project_id, event, now));
    return {};
}

}  // namespace vorlaquin::engine
