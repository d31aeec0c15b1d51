// The board cell and the market signals behind it.
#include <algorithm>
#include <cmath>

#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/scheduler_helpers.hpp"
#include "vorlaquin/engine/views/board.hpp"
#include "vorlaquin/rules/scoring_tables.hpp"
#include "vorlaquin/rules/text_fold.hpp"
#include "vorlaquin/storage/market_density.hpp"
#include "vorlaquin/storage/popularity.hpp"

namespace vorlaquin::engine {
namespace {

constexpr rules::PopularityFloorTables kCellFloorDefaults{};

const rules::PopularityFloorTables& cell_floor_tables(const rules::ScoringTables* tables) {
    return tables != nullptr ? tables->popularity_floor : kCellFloorDefaults;
}

storage::PopularitySource cell_native_source(Store store) {
    return store == Store::apple ? storage::PopularitySource::apple_ads
                                 : storage::PopularitySource::google_ads_planner;
}

// Whether the brand's match tokens occur as one contiguous run in the phrase's.
bool cell_phrase_holds_brand(std::string_view phrase, std::string_view brand) {
    const auto brand_tokens = rules::phrase_tokens(brand);
    if (brand_tokens.empty()) return false;
    const auto tokens = rules::phrase_tokens(phrase);
    return std::search(tokens.begin(), tokens.end(), brand_tokens.begin(), brand_tokens.end()) !=
           tokens.end();
}

std::optional<std::uint8_t> cell_opportunity(const rules::ScoringTables& tables,
                                             const CellDemand& demand,
                                             std::optional<std::uint8_t> difficulty,
                                             std::optional<std::uint32_t> rank) {
    if (!difficulty || !demand.volume) return std::nullopt;
    const auto& w = tables.opportunity;
    const double v = std::min<double>(*demand.volume, 100.0);
    double d = v;
    if (demand.source == AdsDemandBasis::popularity && demand.popularity) {
        d = (1.0 - w.popularity_weight) * v +
            w.popularity_weight * std::min<double>(*demand.popularity, 100.0);
    }
    double headroom = w.headroom_unranked;
    if (rank) {
        for (const auto& band : w.headroom_bands) {
            if (band.max_rank >= *rank) {
                headroom = band.factor;
                break;
            }
        }
    }
    const double value = (1.0 - w.difficulty_drag * std::min<double>(*difficulty, 100.0) / 100.0) *
                         100.0 * std::pow(d / 100.0, w.demand_exponent) * headroom;
    const double rounded = std::round(value);
    if (!std::isfinite(rounded)) return std::nullopt;
    return static_cast<std::uint8_t>(std::clamp(rounded, 0.0, 100.0));
}

CellVerdict cell_verdict(const rules::ScoringTables* tables, const CellDemand& demand,
                         const storage::BoardTermRecord& term, bool in_listing,
                         std::string_view brand) {
    if (!term.latest) return CellVerdict::unchecked;
    if (tables == nullptr) return CellVerdict::unknown;
    const auto& t = tables->verdict;
    if (!demand.value || !term.latest->difficulty) return CellVerdict::unknown;
    const bool popularity = demand.source == AdsDemandBasis::popularity;
    const auto low = popularity ? t.popularity_low_demand : t.estimate_low_demand;
    const auto modest = popularity ? t.popularity_modest_demand : t.estimate_modest_demand;
    if (*demand.value < low) {
        if (cell_phrase_holds_brand(term.phrase, brand)) return CellVerdict::brand;
        return in_listing ? CellVerdict::replace : CellVerdict::drop;
    }
    const auto rank = term.latest->rank;
    if (rank && *rank <= t.winning_max_rank) return CellVerdict::winning;
    if (rank && *rank <= t.climb_max_rank) return CellVerdict::climb;
    if (*demand.value < modest) return CellVerdict::consider;
    if (*term.latest->difficulty > t.beatable_difficulty) return CellVerdict::tough;
    return CellVerdict::opportunity;
}

}  // namespace

std::shared_ptr<const rules::ScoringTables> scoring_bundle(Engine& engine) {
    if (!engine.data_bundle) return nullptr;
    auto tables = load_scoring_tuning(*engine.data_bundle);
    if (!tables) return nullptr;
    return std::move(*tables);
}

ApiResult<DensityMap> load_density_map(Engine& engine, Store store, Day first_day) {
    const auto rows = VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
        return storage::list_market_density(conn, store, first_day);
    }));
    DensityMap map;
    for (const auto& row : rows) map[{row.country, row.day}] = row.density;
    return map;
}

EstimateCalibration store_calibration(const DensityMap& densities, Store store,
                                      std::string_view country, std::optional<Day> check_day) {
    if (!check_day) return EstimateCalibration::unchecked;
    if (country == "us" || store == Store::google) return EstimateCalibration::native;
    const auto it = densities.find({std::string(country), *check_day});
    if (it != densities.end() && it->second) return EstimateCalibration::calibrated;
    return EstimateCalibration::uncalibrated;
}

double density_factor(const DensityMap& densities, Store store, std::string_view country, Day day) {
    if (country == "us" || store == Store::google) return 1.0;
    const auto it = densities.find({std::string(country), day});
    if (it != densities.end() && it->second) return *it->second;
    return 1.0;
}

ApiResult<FloorMap> load_popularity_fetch_stats(Engine& engine, Store store,
                                                const rules::ScoringTables* tables) {
    FloorMap floors;
    if (store == Store::google) return floors;
    const auto& settings = cell_floor_tables(tables);
    const auto rows = VQ_TRY(with_db(engine, [](storage::Connection& conn) {
        return storage::list_popularity_fetches(conn, Store::apple,
                                                storage::PopularitySource::apple_ads);
    }));
    for (const auto& row : rows) {
        const auto lowest = row.lowest_measured_score;
        const bool measured = lowest && row.measured >= settings.min_reported && *lowest != 0;
        floors[row.country] = measured ? *lowest : settings.apple_default;
    }
    return floors;
}

std::optional<storage::PopularityReading> newest_observation(
    std::span<const storage::PopularityReading> readings, storage::PopularitySource source) {
    const storage::PopularityReading* newest = nullptr;
    for (const auto& reading : readings) {
        if (reading.source != source) continue;
        if (newest == nullptr || reading.fetched_at >= newest->fetched_at) newest = &reading;
    }
    if (newest == nullptr) return std::nullopt;
    return *newest;
}

CellDemand cell_demand(Store store, MetricDriver driver, const storage::BoardTermRecord& term,
                       std::optional<std::uint8_t> volume, std::optional<std::uint8_t> floor,
                       const rules::ScoringTables* tables) {
    const auto native = newest_observation(term.popularity, cell_native_source(store));
    const auto& settings = cell_floor_tables(tables);
    const std::uint8_t floor_value = floor.value_or(settings.apple_default);
    const std::uint8_t margin = settings.margin;

    CellDemand demand;
    if (auto apple = newest_observation(term.popularity, storage::PopularitySource::apple_ads)) {
        demand.pop_state =
            apple->score <= floor_value ? PopularityState::at_floor : PopularityState::listed;
    } else if (!term.popularity.empty()) {
        demand.pop_state = PopularityState::listed;
    } else {
        demand.pop_state = term.unreported ? PopularityState::below_floor : PopularityState::unknown;
    }
    demand.volume = volume;
    if (native) demand.popularity = native->score;

    if (driver == MetricDriver::popularity && native) {
        demand.source = AdsDemandBasis::popularity;
        demand.value = native->score;
    } else if (driver == MetricDriver::popularity &&
               demand.pop_state == PopularityState::below_floor && volume) {
        const std::uint8_t cap = margin > floor_value ? 0 : floor_value - margin;
        demand.source = AdsDemandBasis::estimate;
        demand.value = std::min(cap, *volume);
        demand.capped = cap < *volume;
        demand.volume = demand.value;
    } else {
        demand.source = AdsDemandBasis::estimate;
        demand.value = volume;
    }
    if (floor || demand.pop_state == PopularityState::below_floor) demand.floor = floor_value;
    return demand;
}

Cell build_board_cell(Store store, MetricDriver driver, bool in_listing,
                      const storage::BoardTermRecord& term, std::optional<std::uint8_t> floor,
                      EstimateCalibration calibration, const rules::ScoringTables* tables,
                      std::string_view brand) {
    Cell cell;
    cell.phrase = term.phrase;
    if (term.latest) {
        cell.rank = term.latest->rank;
        cell.estimate = {term.latest->volume, term.latest->difficulty};
    }
    if (term.previous) cell.prev_rank = term.previous->rank;
    cell.history.reserve(term.history.size());
    for (const auto& point : term.history) {
        cell.history.push_back(
            {format_day(point.day), point.rank, point.volume, point.difficulty, false});
    }
    if (auto native = newest_observation(term.popularity, cell_native_source(store))) {
        cell.popularity = CellPopularity{native->score, native->raw,
                                         static_cast<PopularitySource>(native->source)};
    }
    const auto demand = cell_demand(store, driver, term, cell.estimate.volume, floor, tables);
    cell.demand = demand.value;
    cell.demand_source = demand.source;
    cell.pop_state = demand.pop_state;
    cell.pop_floor = demand.floor;
    cell.verdict = cell_verdict(tables, demand, term, in_listing, brand);
    if (tables != nullptr) {
        cell.opportunity = cell_opportunity(*tables, demand, cell.estimate.difficulty, cell.rank);
    }
    if (demand.pop_state == PopularityState::below_floor && term.last_reported) {
        cell.pop_last_reported =
            LastReported{term.last_reported->score, format_day(utc_day(term.last_reported->fetched_at))};
    }
    cell.checked = term.latest.has_value();
    cell.overridden = term.source == storage::TermSource::manual;
    cell.calibration = calibration;
    return cell;
}

}  // namespace vorlaquin::engine
