// Next actions from the listing copy checks: the sentence that explains a finding (also shown by
// the listing optimizer beside its checks), the action title per finding kind, the finding key
// that is the actions' subject, and the two rules: listing_text_error (one action per group of
// equal errors in one locale) and listing_text_warning (equal warnings merged across locales).
// Pure; safe on any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/rules/listing.hpp"
#include "vorlaquin/rules/listing_copy.hpp"
#include "vorlaquin/rules/next_action.hpp"
#include "vorlaquin/rules/rule_inputs.hpp"

namespace vorlaquin::rules {

// The name of a field in action texts: App Store "name" and "description", Google Play "title"
// and "full description"; "subtitle", "keyword field", "short description", "promotional text".
std::string_view field_label(Store store, ListingField field);

// "{field}|{kind}" with both wire names ("keywords|wasted_word").
std::string finding_key(ListingField field, ListingCheckKind kind);

// The listings with the primary locale(s) first, each part in input order.
std::vector<const ListingFindings*> primary_listing_first(
    const std::vector<ListingFindings>& listings);

// The findings of that level grouped by (field, kind), groups in the order of their first finding.
std::vector<std::vector<const CopyFinding*>> group_findings(
    const std::vector<CopyFinding>& findings, ListingCheckLevel level);

// The first 8 texts joined with ", ", then " and {n} more" when more were left out.
std::string join_at_most_eight(const std::vector<std::string>& texts);

// The one-sentence explanation of a finding.
std::string finding_message(Store store, const CopyFinding& finding);

// "Shorten the {field} in {where}", ... where `where` is a locale or "{n} languages".
std::string listing_text_title(Store store, ListingCheckKind kind, ListingField field,
                               std::string_view where);

std::vector<NextAction> detect_listing_text_errors(const RuleInputs& inputs);
std::vector<NextAction> detect_listing_text_warnings(const RuleInputs& inputs);

// "Findings": the findings of that level whose finding key is the key's subject, over every
// listing (empty market) or the listings whose normalised locale is the key's market; none when no
// listing has that locale.
std::optional<ActionMetric> listing_findings_metric(const std::vector<ListingFindings>& listings,
                                                    const ActionKey& key, ListingCheckLevel level);
std::optional<ActionMetric> listing_text_error_metric(const RuleInputs& inputs,
                                                      const ActionKey& key);
std::optional<ActionMetric> listing_text_warning_metric(const RuleInputs& inputs,
                                                        const ActionKey& key);

}  // namespace vorlaquin::rules
