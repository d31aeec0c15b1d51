#include "vorlaquin/engine/optimizer/field_edits.hpp"

#include <algorithm>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/optimizer/listing_option.hpp"

namespace vorlaquin::engine {
namespace {

using rules::ListingField;

bool is_blank(const std::optional<std::string>& text) {
    return !text || trim_unicode(*text).empty();
}

bool is_main_locale(const OptimizerDoc& doc, std::string_view locale) {
    return doc.state.main_locale && iequals_ascii(*doc.state.main_locale, locale);
}

bool is_long_text(ListingField field) {
    return field == ListingField::description || field == ListingField::promotional_text;
}

bool is_undoable(ListingField field) { return !is_long_text(field); }

template <class Doc>
auto* chosen_option(Doc& doc) {
    const auto& chosen = doc.state.chosen_option_id;
    auto& options = doc.state.options;
    auto it = chosen ? std::ranges::find(options, *chosen, &ListingOption::id) : options.end();
    return it == options.end() ? nullptr : &*it;
}

template <class Doc>
auto* locale_draft(Doc& doc, std::string_view locale) {
    auto& drafts = doc.state.locales;
    auto it = std::ranges::find_if(
        drafts, [&](const LocaleDraft& d) { return iequals_ascii(d.locale, locale); });
    return it == drafts.end() ? nullptr : &*it;
}

}  // namespace

std::optional<std::string> field_text_for_locale(const OptimizerDoc& doc, std::string_view locale,
                                                 ListingField field) {
    std::optional<std::string> text;
    if (is_main_locale(doc, locale)) {
        if (field == ListingField::description) {
            text = doc.state.copy.description;
        } else if (field == ListingField::promotional_text) {
            text = doc.state.copy.promotional_text;
        } else if (const ListingOption* option = chosen_option(doc)) {
            text = rules::listing_field_text(option->listing, field);
        }
    } else if (const LocaleDraft* draft = locale_draft(doc, locale)) {
        text = rules::listing_field_text(draft->listing, field);
    }
    if (is_blank(text)) return std::nullopt;
    return text;
}

ApiStatus apply_field_edit(OptimizerDoc& doc, std::string_view locale, ListingField field,
                           std::optional<std::string> text) {
    if (is_blank(text)) text.reset();
    if (is_main_locale(doc, locale)) {
        if (is_long_text(field)) {
            auto& home = field == ListingField::description ? doc.state.copy.description
                                                            : doc.state.copy.promotional_text;
            home = std::move(text);
            return {};
        }
        ListingOption* option = chosen_option(doc);
        if (!option) return unexpected(api_error(codes::invalid_input, "choose an option first"));
        rules::Listing listing = option->listing;
        rules::listing_field_text(listing, field) = std::move(text);
        const bool recommended = option->recommended;
        ListingOption rebuilt = build_listing_option(doc, listing, option->id, option->label,
                                                     option->rationale, option->custom);
        rebuilt.recommended = recommended;
        *option = std::move(rebuilt);
        return {};
    }
    LocaleDraft* draft = locale_draft(doc, locale);
    if (!draft) {
        return unexpected(
            api_error(codes::not_found, "locale " + std::string(locale) + " not found"));
    }
    rules::listing_field_text(draft->listing, field) = std::move(text);
    return {};
}

EditHistory record_history_step(EditHistory history, std::string label,
                                std::vector<FieldEdit> edits) {
    std::erase_if(edits, [](const FieldEdit& e) {
        return !is_undoable(e.field) || e.before == e.after;
    });
    if (edits.empty()) return history;
    history.undo.push_back(HistoryStep{std::move(label), std::move(edits)});
    if (history.undo.size() > kEditHistoryLimit) {
        history.undo.erase(history.undo.begin(),
                           history.undo.end() - static_cast<std::ptrdiff_t>(kEditHistoryLimit));
    }
    history.redo.clear();
    return history;
}

}  // namespace vorlaquin::engine
