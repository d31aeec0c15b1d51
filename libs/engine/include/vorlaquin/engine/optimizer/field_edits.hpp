// Single listing fields of the optimizer document: where each locale's field lives (the main
// locale's long texts in the listing copy, its other fields in the chosen option, every other
// locale in its draft), reading and writing one, and the undo history of name and keyword edits.
// A blank text (empty or only whitespace) reads as absent and clears the field when written.
// Works on a document the caller holds inside its own transaction.
//
// The listing copy (the description and promotional text to publish in the main locale) follows
// the chosen option: its new long texts become the copy unless they repeat the previous option's
// or the live listing's, and a changed text switches its publish flag on unless the owner held it.
// Whenever the main description to publish changes, the English locale drafts that the owner did
// not edit take it over.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/optimizer/records.hpp"

namespace vorlaquin::engine {

class Engine;

// The undo list keeps at most this many steps.
inline constexpr std::size_t kEditHistoryLimit = 20;

std::optional<std::string> field_text_for_locale(const OptimizerDoc& doc, std::string_view locale,
                                                 rules::ListingField field);

// A main-locale title, subtitle, keyword field or short description rebuilds the chosen option
// with its new listing; the option keeps its place and its `recommended` flag.
ApiStatus apply_field_edit(OptimizerDoc& doc, std::string_view locale, rules::ListingField field,
                           std::optional<std::string> text);

// Appends a step of the edits that changed a title, subtitle, keyword field or short description
// and empties the redo list; without such an edit the history comes back unchanged.
EditHistory record_history_step(EditHistory history, std::string label,
                                std::vector<FieldEdit> edits);

enum class HistoryDirection : std::uint8_t { undo, redo };

// `optimizer.undo` / `optimizer.redo`: moves the newest step of one list to the other in one
// transaction, writing back each edit whose field still holds the text the step left (the others
// are skipped: newer text is kept). Marks the final review stale and stores one new revision even
// when no edit applied; gives the project id. Refuses "nothing to undo" / "nothing to redo".
// Announces nothing: the caller hands the project on.
ApiResult<std::int64_t> undo_redo_step(Engine& engine, std::string_view project_id,
                                       HistoryDirection direction);

// The copy follows a change of the chosen option's listing from `previous` to `next`.
void sync_copy_from_option(OptimizerDoc& doc, const rules::Listing& previous,
                           const rules::Listing& next);

// `next` with its publish flags settled against `previous` (the held flags never change).
ListingCopy update_copy_publish_flags(Store store, const ListingCopy& previous, ListingCopy next);

// The trimmed main description to publish, when it is switched on and differs from the live one.
std::optional<std::string> effective_main_description(const ListingCopy& copy,
                                                      const rules::Listing& live);

// After the document's copy replaced `previous`: the English drafts follow a changed
// `effective_main_description`.
void refresh_english_drafts(OptimizerDoc& doc, const ListingCopy& previous);

// The drafts with the main description to publish laid into each English draft that is not
// pending and whose description the owner did not edit; `only_locale` narrows it to one draft.
std::vector<LocaleDraft> apply_main_description_to_drafts(
    std::string_view main_locale, const ListingCopy& copy, const rules::Listing& live,
    std::vector<LocaleDraft> drafts, std::optional<std::string_view> only_locale = std::nullopt);

}  // namespace vorlaquin::engine
