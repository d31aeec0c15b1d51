// Declarations of the volume calibration and the ratings view.
#include "api/tables.hpp"

namespace vorlaquin::engine::api {
namespace {

constexpr Field kCalibrationViewFields[] = {
    {"pairs", plain("number"), "Phrases with both an estimate and real popularity."},
    {"spearman", nullable("number"), "Rank correlation −1..1 (two decimals); None under 10 pairs."},
    {"meanAbsError", nullable("number"), "Mean absolute error on the 0–100 scale (two decimals)."},
    {"bandAgreement", nullable("number"),
     "Share 0–1 of phrases where both land in the same demand band."},
    {"belowFloor", plain("number"),
     "Phrases Apple Ads left out (real demand under its floor) that have an\n"
     "estimate. They never pair; they count as \"known low\"."},
    {"belowFloorLow", plain("number"), "How many of them the estimate also puts under the floor."},
};
constexpr Field kRatingPointViewFields[] = {
    {"day", plain("string")},
    {"rating", nullable("number"), "Average rating 0–5 (one decimal)."},
    {"count", plain("number")},
};
constexpr Field kRatingMarketFields[] = {
    {"country", plain("string")},
    {"name", plain("string")},
    {"rating", nullable("number")},
    {"count", plain("number")},
    {"newRatings", nullable("number"),
     "Ratings added over the range (latest minus the first in range)."},
    {"ratingChange", nullable("number"), "Change of the average over the range (two decimals)."},
    {"points", list("RatingPointView"), "Oldest first."},
};
constexpr Field kRatingsViewFields[] = {
    {"days", plain("number")},
    {"markets", list("RatingMarket")},
};

constexpr Declaration kCalibrationDeclarations[] = {
    object("CalibrationView", kCalibrationViewFields),
    object("RatingPointView", kRatingPointViewFields),
    object("RatingMarket", kRatingMarketFields),
    object("RatingsView", kRatingsViewFields),
};

}  // namespace

std::span<const Declaration> calibration_declarations() {
    return kCalibrationDeclarations;
}

}  // namespace vorlaquin::engine::api
