// The chance to win each measured phrase and the recommended option of a compose run. The chance
// comes from the phrase's difficulty against the app's strength through the winnability model of
// the data bundle (`rules::win_chance`); the recommendation compares the options' measured reach.
// Pure functions of the document in memory; callable from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vorlaquin/engine/optimizer/records.hpp"

namespace vorlaquin::engine {

// A measured phrase of the document with its chance (0..=1); points into the document.
struct WinPair {
    const PhraseMetric* phrase = nullptr;
    double chance = 0;
};

// The chance of a phrase that has a difficulty.
double phrase_win_chance(const PhraseMetric& phrase, double strength,
                         const rules::WinnabilityTables& tables);

// Every measured phrase with a volume above 0 and a difficulty, with its chance, ordered by
// volume x chance (highest first, equal products by phrase text); none without the document's
// strength and winnability model.
std::vector<WinPair> winnable_phrases(const OptimizerDoc& doc);

// Stable: highest volume first, phrases without a volume last.
void order_by_volume(std::vector<WinPair>& pairs);

struct PhraseScore {
    std::string phrase;
    std::optional<std::uint8_t> volume;
    double score = 0;
};

// Highest score first; equal scores by phrase text.
void order_phrase_scores(std::vector<PhraseScore>& scores);

// An option's value (expected reach, else reach) and gain (expected reach delta, else reach delta).
double option_value(const ListingOption& option);
double option_gain(const ListingOption& option);
// Rounded to the nearest whole number, halves away from zero.
double round_half_away(double value);

// The option to recommend: the preferred index when `prefer` is set and that option qualifies,
// else the qualifying option of greatest value (the later on ties). An option qualifies with a gain
// of 0 or more and, against a baseline whose own gain is 0 or more, a rounded value above the
// baseline's. None when no option qualifies.
std::optional<std::size_t> pick_recommended_option(const ListingOption* baseline,
                                                   std::span<const ListingOption> options,
                                                   bool prefer, std::size_t index);

}  // namespace vorlaquin::engine
