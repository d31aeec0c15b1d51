#include "vorlaquin/engine/popularity/calibration.hpp"

#include <cmath>
#include <limits>
#include <set>
#include <tuple>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/views/board.hpp"
#include "vorlaquin/rules/scoring_tables.hpp"
#include "vorlaquin/rules/calibration.hpp"
#include "vorlaquin/storage/popularity.hpp"
#include "vorlaquin/storage/projects.hpp"
#include "vorlaquin/storage/serp_snapshots.hpp"
#include "vorlaquin/storage/terms.hpp"

namespace vorlaquin::engine {

namespace {

constexpr std::size_t kCalibrationMinPairs = 10;

int calibration_band(int value) {
    if (value < 25) return 0;
    if (value < 60) return 1;
    return 2;
}

double two_decimals(double value) {
    return std::round(value * 100.0) / 100.0;
}

std::uint32_t capped_count(std::size_t n) {
    return static_cast<std::uint32_t>(
        std::min<std::size_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

std::optional<double> rank_correlation(const std::vector<double>& a, const std::vector<double>& b) {
    const auto ra = rules::average_ranks(a);
    const auto rb = rules::average_ranks(b);
    const double n = static_cast<double>(ra.size());
    double mean_a = 0;
    double mean_b = 0;
    for (std::size_t i = 0; i < ra.size(); ++i) {
        mean_a += ra[i];
        mean_b += rb[i];
    }
    mean_a /= n;
    mean_b /= n;
    double cross = 0;
    double square_a = 0;
    double square_b = 0;
    for (std::size_t i = 0; i < ra.size(); ++i) {
        cross += (ra[i] - mean_a) * (rb[i] - mean_b);
        square_a += (ra[i] - mean_a) * (ra[i] - mean_a);
        square_b += (rb[i] - mean_b) * (rb[i] - mean_b);
    }
    if (square_a == 0 || square_b == 0) return std::nullopt;
    return cross / (std::sqrt(square_a) * std::sqrt(square_b));
}

}  // namespace

CalibrationView calibration_statistics(const std::vector<CalibrationPair>& pairs) {
    CalibrationView view;
    view.pairs = capped_count(pairs.size());
    if (pairs.size() < kCalibrationMinPairs) return view;
    std::vector<double> estimates;
    std::vector<double> reported;
    double error = 0;
    std::size_t agree = 0;
    for (const auto& [estimate, value] : pairs) {
        estimates.push_back(estimate);
        reported.push_back(value);
        error += std::abs(static_cast<double>(estimate) - static_cast<double>(value));
        if (calibration_band(estimate) == calibration_band(value)) ++agree;
    }
    const double n = static_cast<double>(pairs.size());
    if (const auto rho = rank_correlation(estimates, reported)) view.spearman = two_decimals(*rho);
    view.mean_abs_error = two_decimals(error / n);
    view.band_agreement = two_decimals(static_cast<double>(agree) / n);
    return view;
}

ApiResult<CalibrationView> calibration_view(Engine& engine, const CalibrationFloors& floors) {
    struct Gathered {
        std::vector<CalibrationPair> pairs;
        std::size_t below_floor = 0;
        std::size_t below_floor_low = 0;
    };
    const Gathered gathered =
        VQ_TRY(with_db(engine, [&](storage::Connection& conn) -> storage::StorageResult<Gathered> {
            std::set<std::tuple<Store, std::string, std::string>> keys;
            for (const auto& project : VQ_TRY(storage::list_projects(conn))) {
                for (const auto& [country, phrase] :
                     VQ_TRY(storage::read_tracked_phrases(conn, project.id))) {
                    keys.emplace(project.store, country, unicode_lower(phrase));
                }
            }
            Gathered out;
            for (const auto& [store, country, phrase] : keys) {
                const auto readings =
                    VQ_TRY(storage::read_current_popularity(conn, store, country, phrase));
                if (!readings.empty()) {
                    std::uint8_t best = 0;
                    for (const auto& reading : readings) best = std::max(best, reading.score);
                    const auto snapshot =
                        VQ_TRY(storage::read_latest_snapshot(conn, store, country, phrase));
                    if (snapshot && snapshot->volume)
                        out.pairs.emplace_back(*snapshot->volume, best);
                    continue;
                }
                if (store != Store::apple) continue;
                if (!VQ_TRY(storage::read_apple_ads_unreported(conn, store, country, phrase))) {
                    continue;
                }
                const auto snapshot =
                    VQ_TRY(storage::read_latest_snapshot(conn, store, country, phrase));
                if (!snapshot || !snapshot->volume) continue;
                ++out.below_floor;
                const auto floor = floors.by_country.find(country);
                const std::uint8_t limit =
                    floor == floors.by_country.end() ? floors.fallback : floor->second;
                if (*snapshot->volume < limit) ++out.below_floor_low;
            }
            return out;
        }));
    CalibrationView view = calibration_statistics(gathered.pairs);
    view.below_floor = capped_count(gathered.below_floor);
    view.below_floor_low = capped_count(gathered.below_floor_low);
    return view;
}

ApiResult<CalibrationView> volume_calibration(Engine& engine) {
    const auto tables = scoring_bundle(engine);
    CalibrationFloors floors;
    floors.by_country = VQ_TRY(load_popularity_fetch_stats(engine, Store::apple, tables.get()));
    if (tables) floors.fallback = tables->popularity_floor.apple_default;
    return calibration_view(engine, floors);
}

}  // namespace vorlaquin::engine
