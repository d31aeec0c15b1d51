#include "vorlaquin/engine/optimizer/review/review_pass.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/stores/links.hpp"

namespace vorlaquin::engine {

namespace {

using rules::ListingField;

constexpr std::string_view kAmpersandProblem =
    "a Latin \"&\" in a right-to-left name; written as the language's own \"and\"";

// The replacement of a Latin ampersand in a right-to-left language, by its two-letter code.
std::optional<std::string> rtl_and(std::string_view locale) {
    const std::size_t cut = locale.find_first_of("-_");
    const std::string language = ascii_lower(locale.substr(0, cut));
    if (language.size() != 2) return std::nullopt;
    if (language == "he" || language == "iw") return " \u05D5";
    if (language == "ar") return " \u0648";
    if (language == "fa") return " \u0648 ";
    if (language == "ur") return " \u0627\u0648\u0631 ";
    return std::nullopt;
}

bool is_regex_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string replace_ampersands(std::string_view text, std::string_view replacement) {
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t amp = text.find('&', pos);
        if (amp == std::string_view::npos) {
            out += text.substr(pos);
            break;
        }
        std::size_t start = amp;
        while (start > pos && is_regex_space(text[start - 1])) --start;
        std::size_t end = amp + 1;
        while (end < text.size() && is_regex_space(text[end])) ++end;
        out += text.substr(pos, start - pos);
        out += replacement;
        pos = end;
    }
    return std::string(trim_unicode(out));
}

bool has_fix_key(const std::vector<FieldText>& texts, const std::string& locale,
                 ListingField field) {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const FieldText& t) { return t.locale == locale && t.field == field; });
}

}  // namespace

void apply_review_issues(ReviewOutcome& outcome, const std::vector<ReviewIssue>& issues,
                         const FixCheckContext& context, std::int64_t stamp, ChangeIdForm form) {
    for (const ReviewIssue& issue : issues) {
        const auto entry = outcome.fixes.find({issue.locale, issue.field});
        if (entry == outcome.fixes.end()) continue;
        FixPair& pair = entry->second;
        const auto result = apply_issue_edit(issue.field, pair.after, issue.edit);
        if (!result) {
            const bool flag_only = std::holds_alternative<IssueFlagOnly>(issue.edit);
            outcome.looks.push_back(
                {issue.part, issue.locale, issue.field, pair.after,
                 flag_only ? issue.problem : (issue.problem + " (the quoted words were not found)"),
                 issue.severity});
            continue;
        }
        if (*result == pair.after) continue;
        const auto refusal = check_fix(context, issue.field, pair.after, *result);
        const std::size_t n = outcome.changes.size();
        ReviewChange change;
        change.id = form == ChangeIdForm::ai
                        ? (std::string("r") + std::to_string(stamp) + "-" + std::to_string(n))
                        : (std::string("r") + std::to_string(stamp) + "-rule-" + std::to_string(n));
        change.source = issue.source;
        change.part = issue.part;
        change.locale = issue.locale;
        change.field = issue.field;
        change.before = pair.after;
        change.after = *result;
        change.reason = issue.problem;
        change.severity = issue.severity;
        change.applied = !refusal;
        outcome.changes.push_back(std::move(change));
        if (!refusal) {
            pair.after = *result;
        } else {
            outcome.looks.push_back({issue.part, issue.locale, issue.field, pair.after,
                                     (issue.problem + " (" + *refusal + ")"), issue.severity});
        }
    }
}

std::vector<FieldText> second_try_texts(const std::vector<ReviewIssue>& recheck,
                                        const ReviewFixes& fixes, const FixCheckContext& context) {
    std::vector<FieldText> tries;
    for (const ReviewIssue& issue : recheck) {
        const auto* rewrite = std::get_if<IssueRewrite>(&issue.edit);
        if (issue.severity != ReviewSeverity::must || issue.source != ReviewSource::names ||
            rewrite == nullptr) {
            continue;
        }
        const std::string text(trim_unicode(rewrite->text));
        const auto entry = fixes.find({issue.locale, issue.field});
        if (entry == fixes.end()) continue;
        const FixPair& pair = entry->second;
        if (pair.before == pair.after || text.empty() || text == pair.before ||
            text == pair.after || has_fix_key(tries, issue.locale, issue.field)) {
            continue;
        }
        if (check_fix(context, issue.field, pair.before, text)) continue;
        tries.push_back({issue.locale, text, issue.part, issue.field});
    }
    return tries;
}

std::vector<ReviewIssue> rule_issues(const std::vector<FieldText>& texts,
                                     const std::vector<std::string>& allowed_links) {
    std::vector<ReviewIssue> issues;
    const auto rule_issue = [](const FieldText& text, std::string problem, IssueEdit edit) {
        ReviewIssue issue;
        issue.locale = text.locale;
        issue.problem = std::move(problem);
        issue.edit = std::move(edit);
        issue.severity = ReviewSeverity::must;
        issue.part = text.part;
        issue.source = ReviewSource::rules;
        issue.field = text.field;
        return issue;
    };
    for (const FieldText& text : texts) {
        if ((text.field == ListingField::title || text.field == ListingField::subtitle) &&
            text.text.find('&') != std::string::npos) {
            if (const auto replacement = rtl_and(text.locale)) {
                issues.push_back(
                    rule_issue(text, std::string(kAmpersandProblem),
                               IssueRewrite{replace_ampersands(text.text, *replacement)}));
            }
        }
        for (const std::string& link : find_urls(text.text)) {
            const bool allowed =
                std::any_of(allowed_links.begin(), allowed_links.end(),
                            [&](const std::string& a) { return iequals_ascii(a, link); });
            if (allowed) continue;
            const std::string host = link_host(link);
            const auto same_host =
                std::find_if(allowed_links.begin(), allowed_links.end(),
                             [&](const std::string& a) { return link_host(a) == host; });
            issues.push_back(rule_issue(
                text, (std::string("the link ") + link + " is not one the main listing uses"),
                IssueReplace{link, same_host == allowed_links.end() ? std::string() : *same_host}));
        }
    }
    return issues;
}

void merge_rule_outcome(ReviewOutcome& outcome, ReviewOutcome rules_outcome) {
    for (const auto& [key, pair] : rules_outcome.fixes) {
        const auto entry = outcome.fixes.find(key);
        if (entry != outcome.fixes.end()) entry->second.after = pair.after;
    }
    for (auto& change : rules_outcome.changes) outcome.changes.push_back(std::move(change));
    for (auto& look : rules_outcome.looks) outcome.looks.push_back(std::move(look));
}

}  // namespace vorlaquin::engine
