// Listing options of the optimizer: one listing measured against the phrases the optimizer has
// measured (reach, difficulty, the chance to rank and the expected reach), compared with the live
// listing, and its copy problems as texts. Pure functions of the document in memory: no database,
// network or AI. Callable from any thread once the generic-word set is installed.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/optimizer/records.hpp"
#include "vorlaquin/rules/listing.hpp"
#include "vorlaquin/rules/scoring_tables.hpp"

namespace vorlaquin::engine {

// The winnability model with the app's strength; present only when the document holds both.
struct RankModel {
    double strength = 0;
    rules::WinnabilityTables tables;
};

struct ListingMeasure {
    double reach = 0;
    double difficulty = 0;                // mean over the covered phrases, 0 when none is covered
    std::optional<double> expected_reach;  // only with a model
    std::vector<OptionPhrase> phrases;     // one per measured phrase, in order
};

// The chance (0..=1) that the app brings a phrase of `difficulty` into the top 10.
double phrase_rank_chance(double difficulty, std::optional<std::uint32_t> rank,
                          const RankModel& model);

ListingMeasure measure_listing(Store store, const rules::Listing& listing,
                               std::span<const PhraseMetric> measured,
                               const std::optional<RankModel>& model);

// The copy problems of a listing, as the owner reads them; empty means publishable.
std::vector<std::string> listing_problems(Store store, const rules::Listing& listing);

// An option built from `listing`: the fields it leaves absent are measured with the live
// listing's text, while the stored listing and its problems are the given listing alone. Never
// fails; `recommended` is false.
ListingOption build_listing_option(const OptimizerDoc& doc, const rules::Listing& listing,
                                   std::string id, std::string label, std::string rationale,
                                   bool custom);

}  // namespace vorlaquin::engine
