// Volume and difficulty estimates written onto stored searches: the stamp every estimate carries
// (scoring fingerprint, data-bundle version, time), the store's autocomplete curve, the blend of an
// autocomplete signal into a page's own volume, and the Google Play estimate made when a page is
// saved. None of these fails: what cannot be read counts as absent.
#pragma once

#include <cstdint>
#include <optional>

#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/base/store.hpp"
#include "vorlaquin/rules/scoring_tables.hpp"
#include "vorlaquin/storage/serp_snapshots.hpp"

namespace vorlaquin::store_google {
struct Serp;
}

namespace vorlaquin::engine {

class Engine;

// The metrics version of every estimate written today.
inline constexpr std::uint32_t kEstimateMetricsVersion = 1;

struct EstimateStamp {
    std::optional<std::uint64_t> scoring_fp;      // none when the bundle has no scoring tables
    std::optional<std::uint32_t> bundle_version;  // none when the bundle cannot be read
    UtcTime now;
};

// Reads the current bundle (installing its generic words), fingerprints its scoring tables and
// takes the engine clock's time.
EstimateStamp estimate_stamp(Engine& engine);

// The autocomplete section of the current scoring tables when it has a curve for `store`
// (installing the bundle's generic words); otherwise none.
std::optional<rules::AutocompleteTables> load_autocomplete_tables(Engine& engine, Store store);
const rules::AutocompleteCurve* curve_for(const rules::AutocompleteTables& tables, Store store);

// The 0..100 demand score of a stored autocomplete outcome on `curve`; none for `missing` and
// `off`. A suggested outcome's prefix length and place count as at least 1.
std::optional<std::uint8_t> autocomplete_score(const rules::AutocompleteCurve& curve,
                                               const storage::AutocompleteInput& input);

// The page's volume blended with the autocomplete score: weight (clamped to 0..1) times the score
// plus the rest times the page's volume, rounded half away from zero. Without a score, or without
// a page volume, the page's volume.
std::optional<std::uint8_t> blend_volume(const rules::AutocompleteCurve* curve,
                                         const storage::AutocompleteInput& input,
                                         std::optional<std::uint8_t> serp_volume);

// `low` without results or when fewer than half the leading results carry details; `high` with
// 10+ results whose leading 10 all carry details; else `medium`.
storage::EstimateConfidence play_estimate_confidence(const storage::EstimateInputs& inputs);

// The Google Play estimate of a page at save: the page's own volume and difficulty, its stored
// autocomplete signal blended in, the inputs and the stamp.
storage::SnapshotEstimate play_page_estimate(Engine& engine, const store_google::Serp& page);

}  // namespace vorlaquin::engine
