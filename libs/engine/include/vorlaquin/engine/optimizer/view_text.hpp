// The sentences the optimizer view shows above the options: the verdict (which option is
// recommended and why, or why the current listing stays, and what the name rule decided) and the
// compose rationale cleaned of the AI's own recommendations. Pure functions of the document.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vorlaquin/engine/optimizer/records.hpp"

namespace vorlaquin::engine {

// The verdict over the rebuilt `options` (their recommendation settled); none without options.
std::optional<std::string> optimizer_verdict(const OptimizerDoc& doc,
                                             std::span<const ListingOption> options);

// The stored rationale without the paragraphs of earlier verdicts and without sentences that
// recommend; blank lines folded.
std::string clean_view_rationale(std::string_view rationale);

// The verdict and the cleaned rationale joined by a blank line; none when both are blank.
std::optional<std::string> view_rationale(const std::optional<std::string>& verdict,
                                          const std::optional<std::string>& stored);

// What a locale draft changes against its live listing (none: the locale has no live listing): the
// compared fields whose text differs, the keyword-field entries added and removed (App Store), and
// the reach of the draft and of the live listing over the draft's measured candidates. A pending
// draft gets only its live listing.
LocaleMetrics locale_draft_metrics(Store store, const LocaleDraft& draft,
                                   const std::optional<rules::Listing>& live);

}  // namespace vorlaquin::engine
