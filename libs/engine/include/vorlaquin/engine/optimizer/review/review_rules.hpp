// The final review's working records and its in-memory rules: the texts a review pass looks at,
// the ordering of findings, applying a finding's edit to a field, the checks every fix must pass
// and the settling of the recheck after the fixes. Pure: no storage, no AI, no waiting.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/optimizer/records.hpp"
#include "vorlaquin/rules/listing.hpp"

namespace vorlaquin::engine {

// ---- text operations

// The match tokens of `text` joined by single spaces, with one space before and one after: a
// padded text contains a padded phrase exactly when the phrase's tokens run whole in the text.
std::string padded_tokens(std::string_view text);

// The subscription words the store's terms must name, in table order, that `text` holds.
std::vector<std::string_view> subscription_terms_in(Store store, std::string_view text);

// The present texts joined with a line feed, in order ("" when none is present).
std::string join_present_texts(std::initializer_list<std::optional<std::string_view>> texts);

// Every link of every present text, text by text.
std::vector<std::string> links_in_texts(const std::vector<std::optional<std::string>>& texts);

// ---- working records

struct IssueRewrite {
    std::string text;
};
struct IssueReplace {
    std::string quoted;
    std::string with;  // empty: the quoted words are deleted
};
struct IssueFlagOnly {};
using IssueEdit = std::variant<IssueRewrite, IssueReplace, IssueFlagOnly>;

struct ReviewIssue {
    std::string locale;
    std::string problem;
    IssueEdit edit = IssueFlagOnly{};
    ReviewSeverity severity = ReviewSeverity::nice;
    bool dropped_topic = false;
    ReviewPart part = ReviewPart::names;
    ReviewSource source = ReviewSource::names;
    rules::ListingField field = rules::ListingField::title;
};

struct FieldText {
    std::string locale;
    std::string text;
    ReviewPart part = ReviewPart::names;
    rules::ListingField field = rules::ListingField::title;
    friend bool operator==(const FieldText&, const FieldText&) = default;
};

struct FixPair {
    std::string before;
    std::string after;
    friend bool operator==(const FixPair&, const FixPair&) = default;
};
// Keyed by (locale, field); locales compare byte for byte.
using FixKey = std::pair<std::string, rules::ListingField>;
using ReviewFixes = std::map<FixKey, FixPair>;

struct ReviewOutcome {
    std::vector<ReviewChange> changes;
    std::vector<ReviewLook> looks;
    ReviewFixes fixes;
};

struct FixCheckContext {
    std::vector<std::string> brand_terms;
    std::vector<std::string> dont_target;
    std::optional<Store> store;
};

// Padded token texts of the main listing and of each stored locale listing (key: the lower-cased
// locale) over title, subtitle, short description, promotional text and description.
struct TopicTexts {
    std::string main;
    std::map<std::string, std::string> by_locale;
};

// The texts of `fields` of one locale that have a non-blank current text, in list order.
std::vector<FieldText> part_field_texts(const OptimizerDoc& doc, std::string_view locale,
                                        ReviewPart part,
                                        const std::vector<rules::ListingField>& fields);

// The texts whose fix changed them, carrying the fix's after-text.
std::vector<FieldText> changed_fixed_texts(const std::vector<FieldText>& texts,
                                           const ReviewFixes& fixes);

// ---- rules and fixes

TopicTexts build_topic_texts(const rules::Listing& main,
                             const std::vector<rules::Listing>& locales);

// Must before nice, then rules, risks, names; a later issue proposing the same edit (both
// rewrites, or replacements of the same quoted words ignoring ASCII case) on the same locale and
// field is dropped. Flag-only issues always stay.
std::vector<ReviewIssue> order_issues(std::vector<ReviewIssue> issues);

// The field's text after the edit, or none when it does not apply.
std::optional<std::string> apply_issue_edit(rules::ListingField field, std::string_view current,
                                            const IssueEdit& edit);

// The first reason to refuse the new text, or none when the fix passes.
std::optional<std::string> check_fix(const FixCheckContext& context, rules::ListingField field,
                                     std::string_view old_text, std::string_view new_text);

// The texts that no `must` issue flags on the same locale and field.
std::vector<FieldText> drop_flagged_texts(std::vector<FieldText> texts,
                                          const std::vector<ReviewIssue>& issues);

// Settles what the recheck still flags on a changed field: a second try, putting the fix back
// (a names fix that lost a topic), or leaving it with a look.
ReviewOutcome settle_recheck(ReviewOutcome outcome, std::vector<ReviewIssue> recheck,
                             const std::vector<FieldText>& second_tries);

// The texts with each fixed (locale, field) carrying the fix's after-text.
std::vector<FieldText> overlay_fixed_texts(const ReviewFixes& fixes,
                                           const std::vector<FieldText>& texts);

}  // namespace vorlaquin::engine
