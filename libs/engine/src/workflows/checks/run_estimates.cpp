#include "vorlaquin/engine/checks/run_estimates.hpp"

#include "vorlaquin/engine/checks/autocomplete.hpp"
#include "vorlaquin/engine/checks/estimates.hpp"
#include "vorlaquin/engine/checks/market_density.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/rules/estimates.hpp"
#include "vorlaquin/storage/serp_snapshots.hpp"

namespace vorlaquin::engine {

storage::EstimateConfidence run_estimate_confidence(Store store,
                                                    const storage::EstimateInputs& inputs) {
    using storage::AutocompleteKind;
    using storage::EstimateConfidence;
    if (store == Store::google) return play_estimate_confidence(inputs);
    if (inputs.result_count == 0 ||
        std::uint64_t{inputs.top_considered} > 2 * std::uint64_t{inputs.with_details}) {
        return EstimateConfidence::low;
    }
    const AutocompleteKind kind = inputs.autocomplete.kind;
    if (kind == AutocompleteKind::missing) return EstimateConfidence::low;
    const bool settled = kind == AutocompleteKind::suggested ||
                         kind == AutocompleteKind::extended ||
                         kind == AutocompleteKind::unsuggested;
    if (settled && inputs.result_count >= 10 && inputs.with_details >= inputs.top_considered &&
        inputs.top_considered >= 10) {
        return EstimateConfidence::high;
    }
    return EstimateConfidence::medium;
}

storage::StorageResult<RowEstimate> save_row_estimate(storage::Connection& conn,
                                                      const MarketEstimateBasis& basis,
                                                      const SnapshotRow& row) {
    const bool play = basis.store == Store::google;
    const rules::SerpPage page{row.phrase, row.result_ids, row.top};
    const rules::SerpEstimate serp =
        rules::estimate_difficulty(page, play, basis.own_apps, basis.density.value);
    const storage::AutocompleteInput autocomplete = autocomplete_input(basis.signals, row.phrase);
    const rules::EstimateCounts counts = rules::estimate_input_counts(page, play);
    const rules::AutocompleteCurve* curve = basis.signals.curve ? &*basis.signals.curve : nullptr;

    storage::EstimateProvenance provenance;
    provenance.metrics_version = kEstimateMetricsVersion;
    provenance.bundle_version = basis.stamp.bundle_version;
    provenance.inputs = {counts.result_count, counts.top_considered, counts.with_details,
                         autocomplete, basis.density};
    provenance.confidence = run_estimate_confidence(basis.store, provenance.inputs);
    provenance.scoring_fp = basis.stamp.scoring_fp;
    const RowEstimate estimate{blend_volume(curve, autocomplete, serp.volume), serp.difficulty};
    VQ_TRY(storage::save_snapshot_estimate(conn, row.id, estimate.volume, estimate.difficulty,
                                           provenance, basis.stamp.now));
    return estimate;
}

ApiStatus estimate_run_markets(Engine& engine, const JobContext& ctx,
                               const storage::ProjectRow& project,
                               const std::map<std::string, std::vector<SnapshotRow>>& markets,
                               bool cached_only) {
    const Store store = project.store;
    MarketEstimateBasis basis;
    basis.store = store;
    basis.own_apps = VQ_TRY(own_app_ids(engine, store));

    for (const auto& market : markets) {
        const std::string& country = market.first;
        const std::vector<SnapshotRow>& rows = market.second;  // a lambda below captures it
        std::vector<PhraseSample> samples;
        std::vector<std::string> phrases;
        samples.reserve(rows.size());
        phrases.reserve(rows.size());
        for (const auto& row : rows) {
            samples.push_back({row.phrase, row.top});
            phrases.push_back(row.phrase);
        }
        basis.density =
            VQ_TRY(compute_market_density(engine, ctx, store, country, samples, cached_only));
        basis.signals = VQ_TRY(
            collect_autocomplete_signals(engine, ctx, store, country, phrases, cached_only));
        basis.stamp = estimate_stamp(engine);

        VQ_TRY(with_db(engine, [&](storage::Connection& conn) -> storage::Status {
            for (const auto& row : rows) VQ_TRY(save_row_estimate(conn, basis, row));
            return {};
        }));
    }
    return {};
}

}  // namespace vorlaquin::engine
