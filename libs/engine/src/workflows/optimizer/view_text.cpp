#include "vorlaquin/engine/optimizer/view_text.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/optimizer/compose_rationale.hpp"
#include "vorlaquin/engine/optimizer/title_rule.hpp"
#include "vorlaquin/engine/optimizer/winnability.hpp"
#include "vorlaquin/rules/coverage.hpp"

namespace vorlaquin::engine {
namespace {

constexpr std::string_view kMinus = "\xE2\x88\x92";  // U+2212

long long rounded(double value) { return static_cast<long long>(round_half_away(value)); }

std::string plus(long long value) { return "+" + std::to_string(value); }

std::string signed_text(long long value) {
    return value < 0 ? std::string(kMinus) + std::to_string(-value) : plus(value);
}

bool winnable_units(const ListingOption& option) { return option.expected_reach_delta.has_value(); }

std::vector<std::string_view> split_on(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + separator.size();
    }
    return parts;
}

}  // namespace

std::optional<std::string> optimizer_verdict(const OptimizerDoc& doc,
                                             std::span<const ListingOption> options) {
    if (options.empty()) return std::nullopt;
    std::optional<std::size_t> recommended;
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (options[i].recommended) {
            recommended = i;
            break;
        }
    }
    std::string text;
    if (recommended) {
        const ListingOption& option = options[*recommended];
        const long long d = rounded(option_gain(option));
        const std::string unit = winnable_units(option) ? "winnable reach" : "reach";
        const std::string n = std::to_string(*recommended + 1);
        text = d > 0 ? "Option " + n + " is recommended: " + plus(d) + " " + unit +
                           " versus your current listing."
                     : "Option " + n + " is recommended: it keeps the " + unit +
                           " of your current listing.";
    } else {
        std::size_t best = 0;
        for (std::size_t i = 0; i < options.size(); ++i) {
            if (option_gain(options[i]) >= option_gain(options[best])) best = i;
        }
        const long long d = rounded(option_gain(options[best]));
        const std::string unit = winnable_units(options[best]) ? "searches it can win" : "searches";
        const std::string n = std::to_string(best + 1);
        text = d < 0 ? "Keep your current listing. None of these reaches more " + unit + "; option " +
                           n + " loses the least (" + std::string(kMinus) + std::to_string(-d) + ")."
                     : "No option is recommended yet; option " + n + " reaches the most " + unit +
                           " (" + plus(d) + " versus your current listing).";
    }

    if (!doc.strength || !doc.winnability) return text;
    std::optional<std::size_t> renaming;
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (!renames_app(doc, options[i])) continue;
        if (!renaming || option_value(options[i]) >= option_value(options[*renaming])) renaming = i;
    }
    if (!renaming) return text;
    const std::string need =
        plus(rounded(std::max(doc.winnability->title_min_points, 1.0))) + " over keeping it";
    const std::string m = std::to_string(*renaming + 1);
    if (recommended && renames_app(doc, options[*recommended])) {
        text += " It renames the app because the new name wins " +
                signed_text(rounded(new_name_points(doc, options, *recommended))) +
                " more than the best option that keeps the current name (a new name needs " + need + ").";
    } else if (recommended) {
        const double gain = new_name_points(doc, options, *renaming);
        if (gain > 0) {
            text += " It keeps your app name: option " + m + "'s new name wins only " +
                    plus(rounded(gain)) + " more, and a new name needs " + need + ".";
        } else {
            text += " It keeps your app name: no new name (option " + m + ") wins more than keeping it.";
        }
    } else if (option_gain(options[*renaming]) > 0) {
        text += " Option " + m + "'s new name wins " + plus(rounded(option_gain(options[*renaming]))) +
                " versus your current listing, not enough for a new name (" + need +
                "); keep your app name.";
    }
    return text;
}

std::string clean_view_rationale(std::string_view rationale) {
    static constexpr std::string_view kDropped[] = {
        "None of these options reaches as many searches as your current listing",
        "Recommended instead of the AI's pick"};
    std::string kept;
    for (std::string_view paragraph : split_on(rationale, "\n\n")) {
        const std::string_view lead = trim_unicode(paragraph);
        if (std::any_of(std::begin(kDropped), std::end(kDropped),
                        [&](std::string_view d) { return lead.starts_with(d); })) {
            continue;
        }
        if (!kept.empty()) kept += "\n\n";
        kept += paragraph;
    }
    std::vector<std::string> lines;
    for (std::string_view line : split_on(kept, "\n")) {
        if (trim_unicode(line).empty()) {
            if (!lines.empty() && !lines.back().empty()) lines.emplace_back();
            continue;
        }
        std::string joined;
        for (std::string_view sentence : split_sentences(line)) {
            if (ascii_lower(sentence).find("recommend") != std::string::npos) continue;
            if (!joined.empty()) joined += ' ';
            joined += sentence;
        }
        if (joined.empty()) continue;
        lines.push_back(std::move(joined));
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += '\n';
        out += lines[i];
    }
    return out;
}

std::optional<std::string> view_rationale(const std::optional<std::string>& verdict,
                                          const std::optional<std::string>& stored) {
    const std::string head(trim_unicode(verdict.value_or("")));
    const std::string body(trim_unicode(clean_view_rationale(stored.value_or(""))));
    if (head.empty() && body.empty()) return std::nullopt;
    if (body.empty()) return head;
    if (head.empty()) return body;
    return head + "\n\n" + body;
}

namespace {

// Runs of white space as one space, lower-cased.
std::string compare_form(std::string_view text) {
    std::string out;
    bool space = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        const char32_t c = decode_utf8(text, pos);
        if (is_unicode_whitespace(c)) {
            space = true;
            continue;
        }
        if (space && !out.empty()) out += ' ';
        space = false;
        out.append(text.substr(start, pos - start));
    }
    return unicode_lower(out);
}

std::vector<std::string> keyword_entries(const std::optional<std::string>& field) {
    std::vector<std::string> entries;
    if (!field) return entries;
    for (std::string_view part : split_on(*field, ",")) {
        std::string entry = compare_form(part);
        if (!entry.empty()) entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    return entries;
}

std::vector<std::string> missing_from(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::vector<std::string> out;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

}  // namespace

LocaleMetrics locale_draft_metrics(Store store, const LocaleDraft& draft,
                                   const std::optional<rules::Listing>& live) {
    LocaleMetrics metrics;
    metrics.current = live;
    if (draft.status == LocaleStatus::pending) return metrics;

    using rules::ListingField;
    const std::pair<ListingField, std::string_view> apple[] = {
        {ListingField::title, "title"}, {ListingField::subtitle, "subtitle"},
        {ListingField::promotional_text, "promotional_text"}};
    const std::pair<ListingField, std::string_view> google[] = {
        {ListingField::title, "title"}, {ListingField::short_description, "short_description"},
        {ListingField::description, "description"}};
    for (const auto& [field, name] : store == Store::google ? std::span(google) : std::span(apple)) {
        const auto& text = rules::listing_field_text(draft.listing, field);
        if (!text) continue;
        const std::optional<std::string> before =
            live ? rules::listing_field_text(*live, field) : std::nullopt;
        if (!before || compare_form(*before) != compare_form(*text)) {
            metrics.changed_fields.emplace_back(name);
        }
    }
    if (store == Store::apple && draft.listing.keywords &&
        !trim_unicode(*draft.listing.keywords).empty()) {
        const auto now = keyword_entries(draft.listing.keywords);
        const auto before = keyword_entries(live ? live->keywords : std::nullopt);
        metrics.keywords_added = missing_from(now, before);
        metrics.keywords_removed = missing_from(before, now);
    }

    std::vector<rules::CoverageInput> phrases;
    for (const auto& set : draft.candidates) {
        for (const auto& candidate : set.options) {
            if (!candidate.volume || !candidate.difficulty) continue;
            const bool seen = std::any_of(phrases.begin(), phrases.end(),
                                          [&](const auto& p) { return p.phrase == candidate.phrase; });
            if (!seen) phrases.push_back({candidate.phrase, double(*candidate.volume), double(*candidate.difficulty)});
        }
    }
    if (!phrases.empty()) {
        const double reach = rules::phrase_field_coverage(store, draft.listing, phrases).total_reach;
        const double before =
            live ? rules::phrase_field_coverage(store, *live, phrases).total_reach : 0.0;
        metrics.reach = reach;
        metrics.current_reach = before;
        metrics.reach_delta = round_half_away(reach) - round_half_away(before);
    }
    const std::size_t changes = metrics.changed_fields.size() + metrics.keywords_added.size() +
                                metrics.keywords_removed.size();
    metrics.changes = static_cast<std::uint32_t>(std::min<std::size_t>(changes, UINT32_MAX));
    return metrics;
}

}  // namespace vorlaquin::engine
