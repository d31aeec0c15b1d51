// Single listing fields of the optimizer document: where each locale's field lives (the main
// locale's long texts in the listing copy, its other fields in the chosen option, every other
// locale in its draft), reading and writing one, and the undo history of name and keyword edits.
// A blank text (empty or only whitespace) reads as absent and clears the field when written.
// Works on a document the caller holds inside its own transaction.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/optimizer/records.hpp"

namespace vorlaquin::engine {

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

}  // namespace vorlaquin::engine
