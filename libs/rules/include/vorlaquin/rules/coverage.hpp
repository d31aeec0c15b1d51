// Phrase coverage of a listing: which fields of a listing cover each tracked phrase, how much reach
// that coverage is worth, and how much of it the app can realistically win.
//
// Each store indexes fixed groups of fields, narrowest first, with falling weight (App Store:
// title+subtitle 1.0, then +keywords 0.5; Google Play: title 1.0, +short description 0.75,
// +description 0.25); the promotional text never covers a phrase. A group covers a phrase when
// every phrase token is an exact token of the group's fields (no variants, no elisions; generic
// words count too). Pure functions, callable from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/rules/listing.hpp"
#include "vorlaquin/rules/scoring_tables.hpp"

namespace vorlaquin::rules {

struct CoverageInput {
    std::string phrase;
    double demand = 0;      // 0..100, popularity or estimated volume as the caller chose
    double difficulty = 0;  // 0..100
};

struct WinnableInput {
    CoverageInput coverage;
    std::optional<std::uint32_t> rank;  // the app's current rank in the market, 1 = first
};

struct PhraseCoverage {
    std::string phrase;
    std::vector<ListingField> fields;  // fields of the covering group that hold a phrase token
    double weight = 0;                 // the covering group's weight, 0 when not covered
    double reach = 0;                  // demand x (1 - difficulty / 200) x weight
    std::optional<ListingField> covered_by;  // the deepest field the phrase needs
};

struct CoverageReport {
    std::optional<double> mean_difficulty;  // over covered phrases
    std::vector<PhraseCoverage> phrases;    // one per input, same order
    double total_reach = 0;
    std::size_t covered_count = 0;
};

CoverageReport phrase_field_coverage(Store store, const Listing& listing,
                                     std::span<const CoverageInput> phrases);

// The chance that the app brings a phrase of `difficulty` into the top 10, given its strength and
// its current rank there (a rank within the top counts as won; a near rank has a floor).
double win_chance(double difficulty, std::optional<std::uint32_t> rank, double strength,
                  const WinnabilityTables& tables);

// Sum of reach x the chance to rank, the chance from a logistic of difficulty against the app's
// strength, raised for phrases the app already ranks for.
double winnable_reach(Store store, const Listing& listing, std::span<const WinnableInput> phrases,
                      const WinnabilityTables& tables, double strength);

}  // namespace vorlaquin::rules
