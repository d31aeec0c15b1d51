// How strong the project's app is in one market: a score 0..100 from its public rating count (on
// Google Play with its installs), scaled down by how crowded an App Store market is next to the
// US store. Set against a phrase's difficulty it gives the phrase's win chance.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {

class Engine;

// The newest App Store density of the country (exact code) measured in the last 30 days, or 1.0
// when there is none, the newest row has none, or the read fails.
double market_density_factor(Engine& engine, std::string_view country);

// log10(b / m + 1) / 5 x 100 clamped to 0..100, where b is the rating count (on Google Play the
// geometric mean of ratings and installs / 60 when both are there, else the larger) and m the
// market divisor (anything but a finite number above 0 counts as 1).
double strength_from_counts(Store store, std::uint64_t ratings,
                            std::optional<std::uint64_t> installs, double divisor);

// The app's strength in the country: 0 without a store app; unknown (logged) when its details
// cannot be read. Never fails.
std::optional<double> app_strength(Engine& engine, const storage::ProjectRow& project,
                                   std::string_view country);

}  // namespace vorlaquin::engine
