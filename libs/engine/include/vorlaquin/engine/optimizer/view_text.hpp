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

}  // namespace vorlaquin::engine
