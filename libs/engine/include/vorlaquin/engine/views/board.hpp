// The keyword board of a project and its parts: the cell of one keyword in one market, the market
// signals that qualify cells (store density, Apple's popularity floor), the listing coverage of
// own apps and the listing words no tracked phrase holds.
//
// `board_view` is the one builder of the keyword grid (window, agents, exports, audit and action
// inputs). It is read-only and synchronous: callers run it on the blocking pool. Every reading
// step takes the engine's database lock for itself only, so a board is not one transaction; the
// first failure is the board's error and nothing partial is returned. The board reads checks as
// of the engine's local date, like the keyword detail and the snapshot's day.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vorlaquin/base/time.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/projects/rivals.hpp"
#include "vorlaquin/engine/settings.hpp"
#include "vorlaquin/engine/views/forms.hpp"
#include "vorlaquin/storage/board_read.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::rules {
struct ScoringTables;
}

namespace vorlaquin::engine {

class Engine;

// ---- market signals

// (country, day) -> the stored density of the store's market that day (none: the default was
// used).
using DensityMap = std::map<std::pair<std::string, Day>, std::optional<double>>;
// country -> Apple's popularity floor in that App Store market.
using FloorMap = std::map<std::string, std::uint8_t>;

// The current scoring tables, with their generic-word list installed; null when the data bundle
// cannot give them (views then answer without them).
std::shared_ptr<const rules::ScoringTables> scoring_bundle(Engine& engine);

// The store's density rows from `first_day` on.
ApiResult<DensityMap> load_density_map(Engine& engine, Store store, Day first_day);
EstimateCalibration store_calibration(const DensityMap& densities, Store store,
                                      std::string_view country, std::optional<Day> check_day);
// 1.0 for the reference market and Google Play; else the day's stored density when there is one.
double density_factor(const DensityMap& densities, Store store, std::string_view country, Day day);
// The floor of every App Store market with an Apple Ads fetch (none on Google Play): the lowest
// exactly-measured current score when enough were measured and it is not 0, else the default.
ApiResult<FloorMap> load_popularity_fetch_stats(Engine& engine, Store store,
                                                const rules::ScoringTables* tables);

// ---- the cell

// The observation of `source` with the latest fetch time (the later in list order on a tie).
std::optional<storage::PopularityReading> newest_observation(
    std::span<const storage::PopularityReading> readings, storage::PopularitySource source);

struct CellDemand {
    AdsDemandBasis source = AdsDemandBasis::estimate;
    std::optional<std::uint8_t> value;
    std::optional<std::uint8_t> volume;  // the estimate volume, capped to the floor when below it
    std::optional<std::uint8_t> popularity;
    bool capped = false;
    std::optional<std::uint8_t> floor;
    PopularityState pop_state = PopularityState::unknown;
};

// `floor` is the market's entry of the floor map, when it has one.
CellDemand cell_demand(Store store, MetricDriver driver, const storage::BoardTermRecord& term,
                       std::optional<std::uint8_t> volume, std::optional<std::uint8_t> floor,
                       const rules::ScoringTables* tables);

// The cell of one term, without the decorations of the latest stored page and the coverage.
Cell build_board_cell(Store store, MetricDriver driver, bool in_listing,
                      const storage::BoardTermRecord& term, std::optional<std::uint8_t> floor,
                      EstimateCalibration calibration, const rules::ScoringTables* tables,
                      std::string_view brand);

// ---- listing coverage (own apps)

using CoverageMap = std::map<std::pair<std::int64_t, std::string>, ListingCover>;

ApiResult<CoverageMap> collect_listing_coverage_map(Engine& engine,
                                                    const storage::ProjectRow& project);
// The keywords whose coverage started or stopped in the last 14 days; none when nothing changed or
// the project is not an own app.
ApiResult<std::optional<ListingCoverageNote>> build_coverage_note(
    Engine& engine, storage::ProjectKind kind, std::int64_t project_id,
    std::span<const storage::BoardKeywordRecord> keywords);

// At most 12 words of the main market's stored title and subtitle (short description on Google
// Play) that no tracked phrase or avoided phrase holds; own released apps only.
ApiResult<std::vector<UntrackedWord>> collect_untracked_words(
    Engine& engine, const storage::ProjectRow& project,
    std::span<const storage::BoardKeywordRecord> keywords);

// ---- the board

std::map<std::string, std::vector<CompetitorRow>> competitors_by_market(
    const storage::ProjectRow& project, std::span<const std::string> markets,
    const CompetitorTermFilter& listing_flags, const LatestSerps& latest);

ApiResult<Board> board_view(Engine& engine, std::string_view project_id);

}  // namespace vorlaquin::engine
