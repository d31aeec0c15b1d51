// Volume calibration: how well the system's own volume estimates agree with the popularity that
// the connected sources reported, over every tracked phrase of every project. Read-only.
//
// The phrase reads run inside one hold of the engine's database lock, so the view sees one state
// of the database.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vorlaquin/engine/api_error.hpp"

namespace vorlaquin::engine {

class Engine;

struct CalibrationView {
    std::uint32_t pairs = 0;
    std::optional<double> spearman;        // -1..1, two decimals
    std::optional<double> mean_abs_error;  // points of the 0-100 scale, two decimals
    std::optional<double> band_agreement;  // 0..1, two decimals
    std::uint32_t below_floor = 0;         // App Store phrases Apple Ads left unreported
    std::uint32_t below_floor_low = 0;     // of those, estimated below the market's floor
    friend bool operator==(const CalibrationView&, const CalibrationView&) = default;
};

// (estimate, reported), both 0..100.
using CalibrationPair = std::pair<std::uint8_t, std::uint8_t>;

// Fewer than 10 pairs: no statistics. Otherwise the Spearman correlation of the average ranks
// (none when either side is constant), the mean absolute error and the share of pairs in the same
// band (below 25, 25 to 59, 60 and above), each rounded to two decimals.
CalibrationView calibration_statistics(const std::vector<CalibrationPair>& pairs);

// The App Store popularity floor by country, and the floor of the markets it lacks.
struct CalibrationFloors {
    std::map<std::string, std::uint8_t> by_country;
    std::uint8_t fallback = 45;
};

// The view over the database with the given floors.
ApiResult<CalibrationView> calibration_view(Engine& engine, const CalibrationFloors& floors);

// The `volume_calibration` query: the view with the App Store floors of the board's market signals;
// a market without a measured floor takes the scoring bundle's default.
ApiResult<CalibrationView> volume_calibration(Engine& engine);

}  // namespace vorlaquin::engine
