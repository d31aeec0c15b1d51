// The market step of a rank check: once a market's searches are stored, its volume and difficulty
// estimates are worked out for the whole market at once, with what only the whole market gives:
// its store density, the autocomplete signals of all its phrases and the owner's own apps (left
// out of the difficulty). Each estimate is written onto its stored search with its inputs, its
// confidence and the stamp of the scoring data.
//
// Blocks the job thread. The density and autocomplete steps may wait for the store; the database
// lock is then taken once per market for all of its writes, never across a store request.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/checks/autocomplete.hpp"
#include "vorlaquin/engine/checks/estimates.hpp"
#include "vorlaquin/engine/checks/snapshot.hpp"
#include "vorlaquin/storage/estimate_inputs.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {

class Engine;
class JobContext;

// How far an estimate can be trusted, from its inputs: `low` without results or when fewer than
// half of the leading results carry details; then a Google Play page is `high` with 10+ results
// whose leading 10 all carry details, an App Store page `low` without an autocomplete signal and
// `high` with that and a settled autocomplete outcome; `medium` otherwise.
storage::EstimateConfidence run_estimate_confidence(Store store,
                                                    const storage::EstimateInputs& inputs);

// What every estimate of one market shares: the owner's own apps (left out of the difficulty), the
// market's density, the autocomplete signals of its phrases and the stamp of the scoring data.
struct MarketEstimateBasis {
    Store store = Store::apple;
    std::vector<std::string> own_apps;
    storage::DensityInput density;
    AutocompleteSignals signals;
    EstimateStamp stamp;
};

// The volume (autocomplete blended in) and difficulty written onto a row.
struct RowEstimate {
    std::optional<std::uint8_t> volume;
    std::optional<std::uint8_t> difficulty;
};

// Works out one stored search's estimate on the market's basis and writes it onto the row with
// its inputs, confidence and stamp.
storage::StorageResult<RowEstimate> save_row_estimate(storage::Connection& conn,
                                                      const MarketEstimateBasis& basis,
                                                      const SnapshotRow& row);

// Estimates and stores every row of the given markets (ascending country order). `cached_only`
// makes the density and autocomplete steps use stored data only. The first failure (own apps,
// density, a stopped autocomplete step, a row write) ends the step; rows written before it keep
// their new estimates.
ApiStatus estimate_run_markets(Engine& engine, const JobContext& ctx,
                               const storage::ProjectRow& project,
                               const std::map<std::string, std::vector<SnapshotRow>>& markets,
                               bool cached_only);

}  // namespace vorlaquin::engine
