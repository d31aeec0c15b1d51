#include "vorlaquin/engine/optimizer/review/review_apply.hpp"

#include <algorithm>
#include <string>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/optimizer/document.hpp"
#include "vorlaquin/engine/optimizer/field_edits.hpp"
#include "vorlaquin/engine/optimizer/localize_inputs.hpp"

namespace vorlaquin::engine {

namespace {

using rules::ListingField;

std::string_view note_field_word(ListingField field) {
    switch (field) {
        case ListingField::title:
            return "name";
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

std::string change_note(ListingField field, const std::string& after, std::string_view reason) {
    std::string_view cut = trim_unicode(reason);
    while (!cut.empty() && cut.back() == '.') cut.remove_suffix(1);
    if (cut.empty())
        return (std::string("Final review changed the ") + std::string(note_field_word(field)) +
                " to \"" + after + "\".");
    return (std::string("Final review changed the ") + std::string(note_field_word(field)) +
            " to \"" + after + "\": " + std::string(cut) + ".");
}

}  // namespace

std::vector<ReviewLook> over_limit_looks(const std::vector<FieldText>& texts) {
    std::vector<ReviewLook> looks;
    for (const FieldText& text : texts) {
        const std::size_t count = char_count(text.text);
        const std::uint32_t limit = rules::field_limit(text.field);
        if (count <= limit) continue;
        looks.push_back(
            {text.part, text.locale, text.field, text.text,
             (std::to_string(count) + " characters, over the limit of " + std::to_string(limit)),
             ReviewSeverity::must});
    }
    return looks;
}

ApiStatus apply_review_outcome(Engine& engine, std::int64_t project_id,
                               const std::vector<ReviewPart>& parts, const ReviewOutcome& outcome,
                               const std::vector<FieldText>& texts, std::vector<ReviewRun> runs) {
    std::vector<FieldText> current;
    for (FieldText& text : overlay_fixed_texts(outcome.fixes, texts)) {
        const bool seen = std::any_of(current.begin(), current.end(), [&](const FieldText& t) {
            return t.locale == text.locale && t.field == text.field;
        });
        if (!seen) current.push_back(std::move(text));
    }
    const std::vector<ReviewLook> over_limit = over_limit_looks(current);

    return update_optimizer_doc(engine, project_id, [&](OptimizerDoc& doc) -> ApiStatus {
        std::vector<ReviewChange> changes = outcome.changes;
        std::vector<ReviewLook> looks = outcome.looks;
        std::vector<FieldEdit> edits;
        bool edited_during_run = false;
        for (const auto& [key, pair] : outcome.fixes) {
            if (pair.after == pair.before) continue;
            const auto& [locale, field] = key;
            const std::string now = field_text_for_locale(doc, locale, field).value_or("");
            const auto same_field = [&](const ReviewChange& c) {
                return c.locale == locale && c.field == field;
            };
            if (now == pair.before) {
                VQ_TRY(apply_field_edit(doc, locale, field, pair.after));
                const auto first =
                    std::find_if(changes.begin(), changes.end(),
                                 [&](const ReviewChange& c) { return c.applied && same_field(c); });
                append_draft_note(
                    doc.state.locales, locale,
                    change_note(field, pair.after,
                                first == changes.end() ? std::string_view() : first->reason));
                edits.push_back({locale, field, pair.before, pair.after});
                continue;
            }
            ReviewLook look{ReviewPart::names, locale, field, now, "", ReviewSeverity::nice};
            std::string reason;
            bool first = true;
            for (ReviewChange& change : changes) {
                if (!same_field(change)) continue;
                change.applied = false;
                if (first) {
                    reason = change.reason;
                    look.severity = change.severity;
                    look.part = change.part;
                    first = false;
                }
            }
            look.problem =
                (std::string("edited while the review ran; not changed (") + reason + ")");
            looks.push_back(std::move(look));
            edited_during_run = true;
        }
        looks.insert(looks.end(), over_limit.begin(), over_limit.end());
        doc.state.history =
            record_history_step(std::move(doc.state.history), "Final review", std::move(edits));
        FinalReview& review = doc.state.review;
        review.runs = merge_review_entries(review.runs, parts, std::move(runs));
        review.changes = merge_review_entries(review.changes, parts, std::move(changes));
        review.looks = merge_review_entries(review.looks, parts, std::move(looks));
        review.stale = review.stale || edited_during_run;
        return {};
    });
}

}  // namespace vorlaquin::engine
