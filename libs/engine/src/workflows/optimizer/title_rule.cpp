#include "vorlaquin/engine/optimizer/title_rule.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/optimizer/winnability.hpp"
#include "vorlaquin/rules/text_fold.hpp"

namespace vorlaquin::engine {
namespace {

constexpr std::string_view kTitleRuleTarget = "engine::workflows::optimizer::title_rule";

bool contains(std::span<const std::string> list, std::string_view token) {
    return std::find(list.begin(), list.end(), token) != list.end();
}

std::string current_title(const OptimizerDoc& doc) {
    return doc.state.current.title.value_or("");
}

// The name-keeping option with a gain of 0 or more and the greatest value (the later on ties).
std::optional<std::size_t> best_name_keeper(const OptimizerDoc& doc,
                                            std::span<const ListingOption> options) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (renames_app(doc, options[i]) || !(option_gain(options[i]) >= 0)) continue;
        if (!best || option_value(options[i]) >= option_value(options[*best])) best = i;
    }
    return best;
}

}  // namespace

std::vector<std::string> brand_tokens(const OptimizerDoc& doc) {
    const std::string title = current_title(doc);
    std::vector<std::string> tokens;
    for (std::string_view separator : {":", " - ", " \u2013 ", " | "}) {
        const std::size_t at = title.find(separator);
        if (at == std::string::npos) continue;
        tokens = rules::phrase_tokens(std::string_view(title).substr(0, at));
        break;
    }
    for (const std::string& term : doc.brand_terms) {
        for (std::string& token : rules::phrase_tokens(term)) tokens.push_back(std::move(token));
    }
    return tokens;
}

std::vector<std::string> name_tokens(std::string_view text, std::span<const std::string> brand) {
    std::vector<std::string> tokens;
    for (std::string& token : rules::phrase_tokens(text)) {
        if (!contains(brand, token) && !contains(tokens, token)) tokens.push_back(std::move(token));
    }
    return tokens;
}

bool renames_app(const OptimizerDoc& doc, const ListingOption& option) {
    if (!option.listing.title || trim_unicode(*option.listing.title).empty()) return false;
    const std::vector<std::string> brand = brand_tokens(doc);
    const std::vector<std::string> current = name_tokens(current_title(doc), brand);
    if (current.empty()) return false;
    const std::vector<std::string> fresh = name_tokens(*option.listing.title, brand);
    if (fresh.empty()) return true;
    const auto kept = std::count_if(current.begin(), current.end(),
                                    [&](const std::string& t) { return contains(fresh, t); });
    const double share = static_cast<double>(kept) / static_cast<double>(current.size());
    const bool brings_new = std::any_of(fresh.begin(), fresh.end(),
                                        [&](const std::string& t) { return !contains(current, t); });
    return share < 0.5 && brings_new;
}

double new_name_points(const OptimizerDoc& doc, std::span<const ListingOption> options,
                       std::size_t recommended) {
    const ListingOption& option = options[recommended];
    const double baseline = round_half_away(option_value(option)) - option_gain(option);
    double base = baseline;
    if (const auto keeper = best_name_keeper(doc, options)) {
        const double best_keep = option_value(options[*keeper]);
        base = std::isnan(baseline) ? best_keep : std::max(best_keep, baseline);
    }
    return option_value(option) - base;
}

std::vector<ListingOption> apply_title_rule(const OptimizerDoc& doc,
                                            std::vector<ListingOption> options) {
    const auto it = std::find_if(options.begin(), options.end(),
                                 [](const ListingOption& o) { return o.recommended; });
    if (it == options.end() || !doc.strength || !doc.winnability) return options;
    const std::size_t j = static_cast<std::size_t>(it - options.begin());
    if (!renames_app(doc, options[j])) return options;

    const rules::WinnabilityTables& tables = *doc.winnability;
    const double points = new_name_points(doc, options, j);
    const double gain = option_gain(options[j]);
    const double current_reach = std::max(round_half_away(option_value(options[j])) - gain, 0.0);
    if (points >= tables.title_min_points && points > 0 &&
        gain >= tables.title_min_share * current_reach) {
        return options;
    }
    const std::optional<std::size_t> replacement = best_name_keeper(doc, options);
    log_event(LogLevel::info, kTitleRuleTarget, "optimizer: a new name did not earn its place",
              {{"from", std::to_string(j)},
               {"to", replacement ? std::to_string(*replacement) : std::string("none")}});
    for (std::size_t i = 0; i < options.size(); ++i) {
        options[i].recommended = replacement && *replacement == i;
    }
    return options;
}

std::vector<std::string> title_candidates(const OptimizerDoc& doc) {
    if (!doc.strength || !doc.winnability) return {};
    const rules::WinnabilityTables& tables = *doc.winnability;
    const std::vector<std::string> title = name_tokens(current_title(doc), brand_tokens(doc));
    std::vector<std::string> sharing;
    std::vector<std::string> others;
    for (const WinPair& pair : winnable_phrases(doc)) {
        const PhraseMetric& phrase = *pair.phrase;
        const double weight =
            *phrase.volume * (1.0 - *phrase.difficulty / 200.0) * pair.chance;
        if (pair.chance < tables.winnable || weight < tables.title_min_points) continue;
        const std::vector<std::string> tokens = rules::phrase_tokens(phrase.phrase);
        const bool shares = std::any_of(tokens.begin(), tokens.end(),
                                        [&](const std::string& t) { return contains(title, t); });
        (shares ? sharing : others).push_back(phrase.phrase);
    }
    sharing.insert(sharing.end(), others.begin(), others.end());
    return sharing;
}

}  // namespace vorlaquin::engine
