// The final review's fix pass: ordered issues become recorded changes (applied when their fix
// passes the checks) and looks (when it cannot be made); second tries after the recheck; the two
// local rules (a Latin ampersand in a right-to-left name, links the main listing does not use) and
// the merge of their outcome into the run's. Pure, in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vorlaquin/engine/optimizer/review/review_rules.hpp"

namespace vorlaquin::engine {

// Change ids: "r{stamp}-{n}" for the AI's issues, "r{stamp}-rule-{n}" for the rules'.
enum class ChangeIdForm : std::uint8_t { ai, rule };

void apply_review_issues(ReviewOutcome& outcome, const std::vector<ReviewIssue>& issues,
                         const FixCheckContext& context, std::int64_t stamp, ChangeIdForm form);

// The must rewrites of the names reviewer on changed fields that pass the checks against the text
// before the review, one per locale and field.
std::vector<FieldText> second_try_texts(const std::vector<ReviewIssue>& recheck,
                                        const ReviewFixes& fixes, const FixCheckContext& context);

// The rules' issues over the texts; `allowed_links` are the links the main listing uses, sorted.
std::vector<ReviewIssue> rule_issues(const std::vector<FieldText>& texts,
                                     const std::vector<std::string>& allowed_links);

// The rules' after-texts over the run's fixes of the same keys, then their changes and looks.
void merge_rule_outcome(ReviewOutcome& outcome, ReviewOutcome rules_outcome);

}  // namespace vorlaquin::engine
