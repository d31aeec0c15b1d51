#include "vorlaquin/engine/checks/estimates.hpp"

#include <algorithm>
#include <cmath>

#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/rules/estimates.hpp"
#include "vorlaquin/rules/scoring_fingerprint.hpp"
#include "vorlaquin/rules/text_fold.hpp"
#include "vorlaquin/storage/autocomplete.hpp"
#include "vorlaquin/store-google/client.hpp"

namespace vorlaquin::engine {

namespace {

// The current bundle with its generic words installed, or none.
std::shared_ptr<const DataBundle> current_bundle(Engine& engine) {
    auto bundle = engine.data_bundle->current();
    if (!bundle || !*bundle) return nullptr;
    if ((*bundle)->scoring) rules::set_generic_words((*bundle)->scoring->generic_words);
    return *bundle;
}

std::uint8_t round_percent(double value) {
    if (!std::isfinite(value)) return 0;
    return static_cast<std::uint8_t>(std::clamp(std::round(value), 0.0, 100.0));
}

storage::AutocompleteInput input_of(const storage::AutocompleteSignal& signal) {
    using storage::AutocompleteKind;
    using storage::AutocompleteSignalKind;
    switch (signal.kind) {
        case AutocompleteSignalKind::suggested:
            return {AutocompleteKind::suggested, signal.prefix_chars.value_or(1),
                    signal.position.value_or(1)};
        case AutocompleteSignalKind::extended:
            return {AutocompleteKind::extended};
        case AutocompleteSignalKind::unsuggested:
            return {AutocompleteKind::unsuggested};
    }
    return {AutocompleteKind::missing};
}

}  // namespace

EstimateStamp estimate_stamp(Engine& engine) {
    EstimateStamp stamp;
    if (auto bundle = current_bundle(engine)) {
        if (bundle->scoring) stamp.scoring_fp = rules::scoring_fingerprint(*bundle->scoring);
        stamp.bundle_version = bundle->version;
    }
    stamp.now = engine.clock().now();
    return stamp;
}

std::optional<rules::AutocompleteTables> load_autocomplete_tables(Engine& engine, Store store) {
    auto bundle = current_bundle(engine);
    if (!bundle || !bundle->scoring || !bundle->scoring->autocomplete) return std::nullopt;
    const rules::AutocompleteTables& tables = *bundle->scoring->autocomplete;
    if (curve_for(tables, store) == nullptr) return std::nullopt;
    return tables;
}

const rules::AutocompleteCurve* curve_for(const rules::AutocompleteTables& tables, Store store) {
    const auto& curve = store == Store::apple ? tables.apple : tables.google;
    return curve ? &*curve : nullptr;
}

std::optional<std::uint8_t> autocomplete_score(const rules::AutocompleteCurve& curve,
                                               const storage::AutocompleteInput& input) {
    using storage::AutocompleteKind;
    switch (input.kind) {
        case AutocompleteKind::suggested: {
            const double chars = std::max<std::uint32_t>(input.prefix_chars, 1) - 1.0;
            const double place = std::max<std::uint32_t>(input.position, 1) - 1.0;
            return round_percent(100.0 *
                                 std::exp(-(chars + curve.position_weight * place) / curve.decay));
        }
        case AutocompleteKind::extended:
            return std::min<std::uint8_t>(curve.extended, 100);
        case AutocompleteKind::unsuggested:
            return std::min<std::uint8_t>(curve.unsuggested, 100);
        case AutocompleteKind::missing:
        case AutocompleteKind::off:
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::uint8_t> blend_volume(const rules::AutocompleteCurve* curve,
                                         const storage::AutocompleteInput& input,
                                         std::optional<std::uint8_t> serp_volume) {
    if (curve == nullptr || !serp_volume) return serp_volume;
    const auto score = autocomplete_score(*curve, input);
    if (!score) return serp_volume;
    const double w = std::isfinite(curve->weight) ? std::clamp(curve->weight, 0.0, 1.0) : 0.0;
    return round_percent(w * *score + (1.0 - w) * *serp_volume);
}

storage::EstimateConfidence play_estimate_confidence(const storage::EstimateInputs& inputs) {
    using storage::EstimateConfidence;
    if (inputs.result_count == 0 ||
        std::uint64_t{inputs.top_considered} > 2 * std::uint64_t{inputs.with_details}) {
        return EstimateConfidence::low;
    }
    if (inputs.result_count >= 10 && inputs.top_considered >= 10 &&
        inputs.with_details >= inputs.top_considered) {
        return EstimateConfidence::high;
    }
    return EstimateConfidence::medium;
}

storage::SnapshotEstimate play_page_estimate(Engine& engine, const store_google::Serp& page) {
    const rules::SerpPage view{page.phrase, page.result_ids, page.results};
    const rules::SerpEstimate serp = rules::estimate_difficulty(view, true, {}, 1.0);

    const auto tables = load_autocomplete_tables(engine, Store::google);
    const rules::AutocompleteCurve* curve = tables ? curve_for(*tables, Store::google) : nullptr;
    storage::AutocompleteInput autocomplete{storage::AutocompleteKind::off};
    if (curve != nullptr) {
        // The phrase's signal whatever its age; a failed read counts as none.
        auto signal = with_db(engine, [&](storage::Connection& conn) {
            return storage::read_autocomplete_signal(conn, Store::google, page.country,
                                                     page.phrase);
        });
        autocomplete = signal && *signal
                           ? input_of(**signal)
                           : storage::AutocompleteInput{storage::AutocompleteKind::missing};
    }

    const rules::EstimateCounts counts = rules::estimate_input_counts(view, true);
    storage::EstimateInputs inputs{counts.result_count, counts.top_considered, counts.with_details,
                                   autocomplete,
                                   storage::DensityInput{1.0, storage::DensityOrigin::native}};
    const EstimateStamp stamp = estimate_stamp(engine);
    storage::SnapshotEstimate estimate;
    estimate.volume = blend_volume(curve, autocomplete, serp.volume);
    estimate.difficulty = serp.difficulty;
    estimate.provenance.metrics_version = kEstimateMetricsVersion;
    estimate.provenance.bundle_version = stamp.bundle_version;
    estimate.provenance.confidence = play_estimate_confidence(inputs);
    estimate.provenance.inputs = std::move(inputs);
    estimate.provenance.scoring_fp = stamp.scoring_fp;
    estimate.computed_at = stamp.now;
    return estimate;
}

}  // namespace vorlaquin::engine
