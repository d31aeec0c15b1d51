#include "vorlaquin/engine/optimizer/review/review_rules.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/optimizer/field_edits.hpp"
#include "vorlaquin/engine/optimizer/localize_fast.hpp"
#include "vorlaquin/engine/stores/links.hpp"
#include "vorlaquin/rules/text_fold.hpp"

namespace vorlaquin::engine {

namespace {

using rules::ListingField;

constexpr std::array<std::string_view, 5> kAppleSubscriptionTerms = {
    "app store", "apple id", "apple account", "itunes", "account settings"};
constexpr std::array<std::string_view, 4> kGoogleSubscriptionTerms = {
    "google play", "play store", "google account", "account settings"};

std::span<const std::string_view> subscription_terms(Store store) {
    if (store == Store::google) return kGoogleSubscriptionTerms;
    return kAppleSubscriptionTerms;
}

std::vector<std::string> split_trimmed_pieces(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        pieces.emplace_back(trim_unicode(text.substr(start, comma - start)));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return pieces;
}

std::string join_comma(const std::vector<std::string>& pieces) {
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) out += ',';
        out += pieces[i];
    }
    return out;
}

void replace_every(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

std::string tidy_after_deletion(std::string_view text) {
    std::string out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t space = text.find(' ', start);
        if (space == std::string_view::npos) space = text.size();
        const std::string_view piece = text.substr(start, space - start);
        if (!piece.empty()) {
            if (!out.empty()) out += ' ';
            out += piece;
        }
        start = space + 1;
    }
    replace_every(out, " ,", ",");
    replace_every(out, " .", ".");
    return out;
}

std::optional<std::string> replace_in_keywords(std::string_view current, const IssueReplace& edit) {
    const std::string_view quoted = trim_unicode(edit.quoted);
    std::vector<std::string> pieces = split_trimmed_pieces(current);
    const auto hit = std::find_if(pieces.begin(), pieces.end(), [&](const std::string& piece) {
        return iequals_ascii(piece, quoted);
    });
    if (hit == pieces.end()) return std::nullopt;
    *hit = std::string(trim_unicode(edit.with));
    std::vector<std::string> cleaned;
    for (auto& piece : split_trimmed_pieces(join_comma(pieces))) {
        if (!piece.empty()) cleaned.push_back(std::move(piece));
    }
    return join_comma(cleaned);
}

std::optional<std::string> replace_in_text(std::string_view current, const IssueReplace& edit) {
    const std::string_view quoted = trim_unicode(edit.quoted);
    if (quoted.empty()) return std::nullopt;
    const std::size_t at = current.find(quoted);
    if (at == std::string_view::npos) return std::nullopt;
    const std::string_view with = trim_unicode(edit.with);
    std::string out(current.substr(0, at));
    out += with;
    out += current.substr(at + quoted.size());
    if (!with.empty()) return out;
    return tidy_after_deletion(out);
}

bool same_edit(const IssueEdit& a, const IssueEdit& b) {
    if (std::holds_alternative<IssueRewrite>(a) && std::holds_alternative<IssueRewrite>(b)) {
        return true;
    }
    const auto* ra = std::get_if<IssueReplace>(&a);
    const auto* rb = std::get_if<IssueReplace>(&b);
    return ra != nullptr && rb != nullptr && iequals_ascii(ra->quoted, rb->quoted);
}

std::string topic_text(const rules::Listing& listing) {
    return padded_tokens(
        join_present_texts({text_view(listing.title), text_view(listing.subtitle),
                            text_view(listing.short_description),
                            text_view(listing.promotional_text), text_view(listing.description)}));
}

}  // namespace

std::string padded_tokens(std::string_view text) {
    std::string out = " ";
    for (const auto& token : rules::phrase_tokens(text)) {
        out += token;
        out += ' ';
    }
    if (out.size() == 1) out += ' ';
    return out;
}

std::vector<std::string_view> subscription_terms_in(Store store, std::string_view text) {
    const std::string padded = padded_tokens(text);
    std::vector<std::string_view> found;
    for (const std::string_view term : subscription_terms(store)) {
        if (padded.find(padded_tokens(term)) != std::string::npos) found.push_back(term);
    }
    return found;
}

std::string join_present_texts(std::initializer_list<std::optional<std::string_view>> texts) {
    std::string out;
    bool first = true;
    for (const auto& text : texts) {
        if (!text) continue;
        if (!first) out += '\n';
        out += *text;
        first = false;
    }
    return out;
}

std::vector<std::string> links_in_texts(const std::vector<std::optional<std::string>>& texts) {
    std::vector<std::string> links;
    for (const auto& text : texts) {
        if (!text) continue;
        for (auto& link : find_urls(*text)) links.push_back(std::move(link));
    }
    return links;
}

std::vector<FieldText> part_field_texts(const OptimizerDoc& doc, std::string_view locale,
                                        ReviewPart part, const std::vector<ListingField>& fields) {
    std::vector<FieldText> texts;
    for (const ListingField field : fields) {
        if (auto text = field_text_for_locale(doc, locale, field)) {
            texts.push_back({std::string(locale), std::move(*text), part, field});
        }
    }
    return texts;
}

std::vector<FieldText> changed_fixed_texts(const std::vector<FieldText>& texts,
                                           const ReviewFixes& fixes) {
    std::vector<FieldText> changed;
    for (const FieldText& text : texts) {
        const auto fix = fixes.find({text.locale, text.field});
        if (fix == fixes.end() || fix->second.after == fix->second.before) continue;
        changed.push_back({text.locale, fix->second.after, text.part, text.field});
    }
    return changed;
}

TopicTexts build_topic_texts(const rules::Listing& main,
                             const std::vector<rules::Listing>& locales) {
    TopicTexts topics;
    topics.main = topic_text(main);
    for (const auto& listing : locales) {
        topics.by_locale[ascii_lower(listing.locale)] = topic_text(listing);
    }
    return topics;
}

std::vector<ReviewIssue> order_issues(std::vector<ReviewIssue> issues) {
    std::stable_sort(issues.begin(), issues.end(), [](const ReviewIssue& a, const ReviewIssue& b) {
        if (a.severity != b.severity) return a.severity < b.severity;
        return a.source > b.source;
    });
    std::vector<ReviewIssue> kept;
    for (auto& issue : issues) {
        const bool repeated = std::any_of(kept.begin(), kept.end(), [&](const ReviewIssue& k) {
            return k.locale == issue.locale && k.field == issue.field &&
                   same_edit(k.edit, issue.edit);
        });
        if (!repeated) kept.push_back(std::move(issue));
    }
    return kept;
}

std::optional<std::string> apply_issue_edit(ListingField field, std::string_view current,
                                            const IssueEdit& edit) {
    if (const auto* rewrite = std::get_if<IssueRewrite>(&edit)) {
        return std::string(trim_unicode(rewrite->text));
    }
    const auto* replace = std::get_if<IssueReplace>(&edit);
    if (replace == nullptr) return std::nullopt;
    if (field == ListingField::keywords) return replace_in_keywords(current, *replace);
    return replace_in_text(current, *replace);
}

std::optional<std::string> check_fix(const FixCheckContext& context, ListingField field,
                                     std::string_view old_text, std::string_view new_text) {
    const std::size_t length = char_count(new_text);
    if (length > rules::field_limit(field)) {
        return (std::string("the fix is ") + std::to_string(length) + " characters (max " +
                std::to_string(rules::field_limit(field)) + ")");
    }
    if (field == ListingField::title && trim_unicode(new_text).empty()) {
        return "the fix leaves the name empty";
    }
    if ((field == ListingField::description || field == ListingField::promotional_text) &&
        context.store) {
        const auto after = subscription_terms_in(*context.store, new_text);
        for (const std::string_view term : subscription_terms_in(*context.store, old_text)) {
            if (std::find(after.begin(), after.end(), term) == after.end()) {
                return (std::string("the fix removes \"") + std::string(term) +
                        "\", which subscription terms must name");
            }
        }
    }
    const std::string old_lower = unicode_lower(old_text);
    const std::string new_lower = unicode_lower(new_text);
    for (const auto& brand : context.brand_terms) {
        const std::string term = unicode_lower(brand);
        if (old_lower.find(term) != std::string::npos &&
            new_lower.find(term) == std::string::npos) {
            return (std::string("the fix drops the brand \"") + brand + "\"");
        }
    }
    for (const auto& phrase : context.dont_target) {
        const std::span<const std::string> one(&phrase, 1);
        if (find_contained_phrase(new_text, one) && !find_contained_phrase(old_text, one)) {
            return (std::string("the fix adds \"") + phrase + "\" from the don't-target list");
        }
    }
    return std::nullopt;
}

std::vector<FieldText> drop_flagged_texts(std::vector<FieldText> texts,
                                          const std::vector<ReviewIssue>& issues) {
    std::erase_if(texts, [&](const FieldText& text) {
        return std::any_of(issues.begin(), issues.end(), [&](const ReviewIssue& issue) {
            return issue.severity == ReviewSeverity::must && issue.locale == text.locale &&
                   issue.field == text.field;
        });
    });
    return texts;
}

ReviewOutcome settle_recheck(ReviewOutcome outcome, std::vector<ReviewIssue> recheck,
                             const std::vector<FieldText>& second_tries) {
    for (const ReviewIssue& issue : recheck) {
        if (issue.severity != ReviewSeverity::must) continue;
        const auto fix = outcome.fixes.find({issue.locale, issue.field});
        if (fix == outcome.fixes.end() || fix->second.before == fix->second.after) continue;
        FixPair& pair = fix->second;
        const auto same_field = [&](const ReviewChange& change) {
            return change.applied && change.locale == issue.locale && change.field == issue.field;
        };
        const auto second = std::find_if(
            second_tries.begin(), second_tries.end(),
            [&](const FieldText& t) { return t.locale == issue.locale && t.field == issue.field; });
        if (second != second_tries.end()) {
            if (second->text == pair.after) continue;
            pair.after = second->text;
            for (ReviewChange& change : outcome.changes) {
                if (!same_field(change)) continue;
                change.after = second->text;
                change.reason = (change.reason + " (second try: " + issue.problem + ")");
            }
            continue;
        }
        if (issue.dropped_topic && issue.source == ReviewSource::names) {
            pair.after = pair.before;
            for (ReviewChange& change : outcome.changes) {
                if (!same_field(change)) continue;
                change.applied = false;
                change.reason = (change.reason + " (put back: " + issue.problem + ")");
            }
            outcome.looks.push_back({issue.part, issue.locale, issue.field, pair.before,
                                     (issue.problem + " (the fix lost a topic)"), issue.severity});
            continue;
        }
        outcome.looks.push_back({issue.part, issue.locale, issue.field, pair.after,
                                 (issue.problem + " (still flagged after the fix)"),
                                 issue.severity});
    }
    return outcome;
}

std::vector<FieldText> overlay_fixed_texts(const ReviewFixes& fixes,
                                           const std::vector<FieldText>& texts) {
    std::vector<FieldText> out = texts;
    for (FieldText& text : out) {
        const auto fix = fixes.find({text.locale, text.field});
        if (fix != fixes.end()) text.text = fix->second.after;
    }
    return out;
}

}  // namespace vorlaquin::engine
