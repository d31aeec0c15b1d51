#include "vorlaquin/engine/optimizer/winnability.hpp"

#include <algorithm>
#include <cmath>
#include <compare>

#include "vorlaquin/rules/coverage.hpp"

namespace vorlaquin::engine {

double phrase_win_chance(const PhraseMetric& phrase, double strength,
                         const rules::WinnabilityTables& tables) {
    return rules::win_chance(phrase.difficulty.value_or(0), phrase.rank, strength, tables);
}

std::vector<WinPair> winnable_phrases(const OptimizerDoc& doc) {
    std::vector<WinPair> pairs;
    if (!doc.strength || !doc.winnability) return pairs;
    for (const PhraseMetric& phrase : doc.measured) {
        if (!phrase.volume || *phrase.volume == 0 || !phrase.difficulty) continue;
        pairs.push_back({&phrase, phrase_win_chance(phrase, *doc.strength, *doc.winnability)});
    }
    std::stable_sort(pairs.begin(), pairs.end(), [](const WinPair& a, const WinPair& b) {
        const double pa = *a.phrase->volume * a.chance;
        const double pb = *b.phrase->volume * b.chance;
        if (pa != pb) return pa > pb;
        return a.phrase->phrase < b.phrase->phrase;
    });
    return pairs;
}

void order_by_volume(std::vector<WinPair>& pairs) {
    std::stable_sort(pairs.begin(), pairs.end(), [](const WinPair& a, const WinPair& b) {
        const auto& va = a.phrase->volume;
        const auto& vb = b.phrase->volume;
        if (va && vb) return *va > *vb;
        return va.has_value() && !vb.has_value();
    });
}

void order_phrase_scores(std::vector<PhraseScore>& scores) {
    std::stable_sort(scores.begin(), scores.end(), [](const PhraseScore& a, const PhraseScore& b) {
        const auto order = std::strong_order(b.score, a.score);
        if (order != 0) return order < 0;
        return a.phrase < b.phrase;
    });
}

double option_value(const ListingOption& option) {
    return option.expected_reach.value_or(option.reach);
}

double option_gain(const ListingOption& option) {
    return option.expected_reach_delta.value_or(option.reach_delta);
}

double round_half_away(double value) { return std::round(value); }

std::optional<std::size_t> pick_recommended_option(const ListingOption* baseline,
                                                   std::span<const ListingOption> options,
                                                   bool prefer, std::size_t index) {
    const bool against_baseline = baseline != nullptr && option_gain(*baseline) >= 0;
    const auto qualifies = [&](const ListingOption& option) {
        if (!(option_gain(option) >= 0)) return false;
        return !against_baseline ||
               round_half_away(option_value(option)) > round_half_away(option_value(*baseline));
    };
    if (prefer && index < options.size() && qualifies(options[index])) return index;
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (!qualifies(options[i])) continue;
        if (!best || std::strong_order(option_value(options[i]), option_value(options[*best])) >= 0) {
            best = i;
        }
    }
    return best;
}

}  // namespace vorlaquin::engine
