#include "vorlaquin/engine/optimizer/localize_store.hpp"

#include <algorithm>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/optimizer/document.hpp"
#include "vorlaquin/engine/optimizer/field_edits.hpp"
#include "vorlaquin/rules/store_locales.hpp"

namespace vorlaquin::engine {

namespace {

using rules::ListingField;

std::string_view edited_field_label(ListingField field) {
    switch (field) {
        case ListingField::title:
            return "title";
        case ListingField::subtitle:
            return "subtitle";
        case ListingField::keywords:
            return "keyword field";
        case ListingField::short_description:
            return "short description";
        case ListingField::description:
            return "description";
        case ListingField::promotional_text:
            return "promotional text";
    }
    return "field";
}

ApiStatus report_locale_done(LocalizeRunContext& run, std::string_view locale) {
    const std::uint32_t done = run.done.fetch_add(1) + 1;
    return set_job_progress(run.job, done, run.total, std::string(locale));
}

}  // namespace

void LocalizeRunContext::add_failure(LocaleFailure failure) {
    const std::lock_guard lock(failures_mutex_);
    failures_.push_back(std::move(failure));
}

std::vector<LocaleFailure> LocalizeRunContext::failures() const {
    const std::lock_guard lock(failures_mutex_);
    return failures_;
}

ApiStatus begin_localization(Engine& engine, std::int64_t project_id, LocalizeScope scope,
                             Store store, const std::vector<std::string>& targets) {
    return update_optimizer_doc(engine, project_id, [&](OptimizerDoc& doc) -> ApiStatus {
        OptimizerState& state = doc.state;
        state.step = OptimizerStep::localizing;
        state.localize_scope = scope;
        for (const auto& locale : targets) {
            const bool has_draft = std::any_of(
                state.locales.begin(), state.locales.end(),
                [&](const LocaleDraft& draft) { return iequals_ascii(draft.locale, locale); });
            if (has_draft) continue;
            LocaleDraft draft;
            draft.locale = locale;
            const rules::MarketInfo* market = rules::market_for_locale(store, locale);
            draft.market = market == nullptr ? std::string() : market->country;
            draft.listing.locale = locale;
            state.locales.push_back(std::move(draft));
        }
        return {};
    });
}

std::string kept_edits_note(const std::vector<ListingField>& fields) {
    std::string note = "Kept your edits of the ";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) note += ", ";
        note += edited_field_label(fields[i]);
    }
    note += '.';
    return note;
}

LocaleDraft merge_locale_draft(const LocaleDraft& old, LocaleDraft fresh, bool redo_edited) {
    if (redo_edited || old.edited_fields.empty()) return fresh;
    for (const ListingField field : old.edited_fields) {
        rules::listing_field_text(fresh.listing, field) =
            rules::listing_field_text(old.listing, field);
    }
    fresh.edited_fields = old.edited_fields;
    fresh.status = LocaleStatus::edited;
    std::string note = kept_edits_note(old.edited_fields);
    const std::string_view own = fresh.notes ? trim_unicode(*fresh.notes) : std::string_view();
    fresh.notes = own.empty() ? std::move(note) : std::string(own) + "\n\n" + note;
    return fresh;
}

ApiStatus store_locale_result(LocalizeRunContext& run, std::string_view locale,
                              std::variant<LocaleDraft, ApiError> result) {
    if (auto* error = std::get_if<ApiError>(&result)) {
        if (error->code == "cancelled") return unexpected(std::move(*error));
        run.add_failure({std::string(locale), error->message});
        return report_locale_done(run, locale);
    }
    LocaleDraft& fresh = std::get<LocaleDraft>(result);
    const bool redo = run.redo_edited;
    auto saved =
        update_optimizer_doc(run.engine, run.project_id, [&](OptimizerDoc& doc) -> ApiStatus {
            OptimizerState& state = doc.state;
            std::erase_if(state.failed_locales, [&](const LocaleFailure& failure) {
                return iequals_ascii(failure.locale, fresh.locale);
            });
            const auto old = std::find_if(
                state.locales.begin(), state.locales.end(),
                [&](const LocaleDraft& d) { return iequals_ascii(d.locale, fresh.locale); });
            if (old == state.locales.end()) {
                state.locales.push_back(fresh);
            } else {
                *old = merge_locale_draft(*old, fresh, redo);
            }
            state.locales = apply_main_description_to_drafts(
                state.main_locale.value_or(""), state.copy, state.current, std::move(state.locales),
                fresh.locale);
            return {};
        });
    if (!saved) return saved;
    return report_locale_done(run, locale);
}

std::vector<const ai::LocalizeFailure*> failures_for_country(
    std::string_view country, const std::vector<ai::LocalizeFailure>& failures) {
    std::vector<const ai::LocalizeFailure*> found;
    for (const auto& failure : failures) {
        if (iequals_ascii(failure.country, country)) found.push_back(&failure);
    }
    return found;
}

}  // namespace vorlaquin::engine
