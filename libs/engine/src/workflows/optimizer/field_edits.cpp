#include "vorlaquin/engine/optimizer/field_edits.hpp"

#include <algorithm>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/checks/localize_estimate.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/optimizer/document.hpp"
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

// The trimmed text when it is not blank.
std::optional<std::string_view> trimmed_text(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const std::string_view t = trim_unicode(*text);
    if (t.empty()) return std::nullopt;
    return t;
}

// The new long text of `field` that the copy takes: not blank and repeating neither the previous
// option's text nor the live one.
std::optional<std::string> copy_text_candidate(const rules::Listing& next,
                                               const rules::Listing& previous,
                                               const rules::Listing& live, ListingField field) {
    const auto text = trimmed_text(rules::listing_field_text(next, field));
    if (!text) return std::nullopt;
    if (trimmed_text(rules::listing_field_text(previous, field)) == text) return std::nullopt;
    if (trimmed_text(rules::listing_field_text(live, field)) == text) return std::nullopt;
    return std::string(*text);
}

// Whether `next` brings a non-blank text other than the previous one.
bool text_changed(const std::optional<std::string>& previous,
                  const std::optional<std::string>& next) {
    const auto text = trimmed_text(next);
    return text && trimmed_text(previous) != text;
}

bool english_code(std::string_view locale) {
    return is_english_locale(trim_unicode(locale));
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
            const ListingCopy previous = doc.state.copy;
            auto& home = field == ListingField::description ? doc.state.copy.description
                                                            : doc.state.copy.promotional_text;
            home = std::move(text);
            refresh_english_drafts(doc, previous);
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

ListingCopy update_copy_publish_flags(Store store, const ListingCopy& previous, ListingCopy next) {
    if (!next.publish_description) {
        next.publish_description = text_changed(previous.description, next.description) &&
                                   !next.description_held;
    }
    if (store != Store::google && !next.publish_promotional_text) {
        next.publish_promotional_text =
            text_changed(previous.promotional_text, next.promotional_text) &&
            !next.promotional_text_held;
    }
    return next;
}

std::optional<std::string> effective_main_description(const ListingCopy& copy,
                                                      const rules::Listing& live) {
    const auto text = trimmed_text(copy.description);
    if (!text || !copy.publish_description) return std::nullopt;
    if (trimmed_text(live.description) == text) return std::nullopt;
    return std::string(*text);
}

std::vector<LocaleDraft> apply_main_description_to_drafts(
    std::string_view main_locale, const ListingCopy& copy, const rules::Listing& live,
    std::vector<LocaleDraft> drafts, std::optional<std::string_view> only_locale) {
    if (!english_code(main_locale)) return drafts;
    const std::optional<std::string> description = effective_main_description(copy, live);
    for (LocaleDraft& draft : drafts) {
        if (draft.status == LocaleStatus::pending) continue;
        if (only_locale && !iequals_ascii(draft.locale, *only_locale)) continue;
        if (!english_code(draft.locale)) continue;
        if (std::ranges::find(draft.edited_fields, ListingField::description) !=
            draft.edited_fields.end()) {
            continue;
        }
        if (draft.status == LocaleStatus::edited && draft.edited_fields.empty()) continue;
        draft.listing.description = description;
    }
    return drafts;
}

void refresh_english_drafts(OptimizerDoc& doc, const ListingCopy& previous) {
    OptimizerState& state = doc.state;
    if (effective_main_description(previous, state.current) ==
        effective_main_description(state.copy, state.current)) {
        return;
    }
    state.locales = apply_main_description_to_drafts(state.main_locale.value_or(""), state.copy,
                                                     state.current, std::move(state.locales));
}

void sync_copy_from_option(OptimizerDoc& doc, const rules::Listing& previous,
                           const rules::Listing& next) {
    OptimizerState& state = doc.state;
    ListingCopy copy = state.copy;
    if (auto text = copy_text_candidate(next, previous, state.current, ListingField::description)) {
        copy.description = std::move(text);
    }
    if (state.store != Store::google) {
        if (auto text = copy_text_candidate(next, previous, state.current,
                                            ListingField::promotional_text)) {
            copy.promotional_text = std::move(text);
        }
    }
    copy = update_copy_publish_flags(state.store, state.copy, std::move(copy));
    // Only the two texts and the publish flags can differ from the stored copy.
    const ListingCopy& old = state.copy;
    if (copy.description == old.description && copy.promotional_text == old.promotional_text &&
        copy.publish_description == old.publish_description &&
        copy.publish_promotional_text == old.publish_promotional_text) {
        return;
    }
    const ListingCopy replaced = std::exchange(state.copy, std::move(copy));
    refresh_english_drafts(doc, replaced);
}

ApiResult<std::int64_t> undo_redo_step(Engine& engine, std::string_view project_id,
                                       HistoryDirection direction) {
    const std::int64_t id = VQ_TRY(parse_id("project", project_id));
    const bool undo = direction == HistoryDirection::undo;
    VQ_TRY(change_optimizer_doc(engine, id, [&](OptimizerDoc& doc) -> ApiStatus {
        EditHistory& history = doc.state.history;
        auto& source = undo ? history.undo : history.redo;
        auto& target = undo ? history.redo : history.undo;
        if (source.empty()) {
            return unexpected(
                api_error(codes::invalid_input, undo ? "nothing to undo" : "nothing to redo"));
        }
        HistoryStep step = std::move(source.back());
        source.pop_back();

        std::vector<FieldEdit> applied;
        for (const FieldEdit& edit : step.edits) {
            const auto& expected = undo ? edit.after : edit.before;
            const auto& wanted = undo ? edit.before : edit.after;
            if (field_text_for_locale(doc, edit.locale, edit.field) != expected) continue;
            if (!apply_field_edit(doc, edit.locale, edit.field, wanted)) continue;
            applied.push_back(edit);
        }

        for (ReviewChange& change : doc.state.review.changes) {
            if (!change.applied) continue;
            const bool touched = std::ranges::any_of(applied, [&](const FieldEdit& e) {
                return e.locale == change.locale && e.field == change.field;
            });
            if (!touched) continue;
            const std::string now =
                field_text_for_locale(doc, change.locale, change.field).value_or("");
            if (now == change.after) {
                change.undone = false;
            } else if (now == change.before) {
                change.undone = true;
            }
        }
        doc.state.review.stale = true;

        if (!applied.empty()) target.push_back(HistoryStep{std::move(step.label), std::move(applied)});
        return {};
    }));
    return id;
}

}  // namespace vorlaquin::engine
