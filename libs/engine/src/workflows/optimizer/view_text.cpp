#include "vorlaquin/engine/optimizer/view_text.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/optimizer/compose_rationale.hpp"
#include "vorlaquin/engine/optimizer/title_rule.hpp"
#include "vorlaquin/engine/optimizer/winnability.hpp"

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

}  // namespace vorlaquin::engine
