#include "vorlaquin/engine/checks/provenance.hpp"

#include <algorithm>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/rules/scoring_fingerprint.hpp"
#include "vorlaquin/storage/serp_snapshots.hpp"

namespace vorlaquin::engine {

namespace {

EstimateConfidence confidence_form(storage::EstimateConfidence c) {
    switch (c) {
        case storage::EstimateConfidence::low: return EstimateConfidence::low;
        case storage::EstimateConfidence::medium: return EstimateConfidence::medium;
        case storage::EstimateConfidence::high: return EstimateConfidence::high;
    }
    return EstimateConfidence::low;
}

AutocompleteOutcome autocomplete_form(storage::AutocompleteKind k) {
    switch (k) {
        case storage::AutocompleteKind::suggested: return AutocompleteOutcome::suggested;
        case storage::AutocompleteKind::extended: return AutocompleteOutcome::extended;
        case storage::AutocompleteKind::unsuggested: return AutocompleteOutcome::unsuggested;
        case storage::AutocompleteKind::missing: return AutocompleteOutcome::missing;
        case storage::AutocompleteKind::off: return AutocompleteOutcome::off;
    }
    return AutocompleteOutcome::off;
}

DensityOrigin density_form(storage::DensityOrigin o) {
    switch (o) {
        case storage::DensityOrigin::native: return DensityOrigin::native;
        case storage::DensityOrigin::measured: return DensityOrigin::measured;
        case storage::DensityOrigin::carried: return DensityOrigin::carried;
        case storage::DensityOrigin::default_: return DensityOrigin::default_;
    }
    return DensityOrigin::default_;
}

}  // namespace

ApiResult<std::optional<StoredProvenance>> read_estimate_provenance(Engine& engine, Store store,
                                                                    std::string_view country,
                                                                    std::string_view phrase,
                                                                    Day day) {
    auto row = with_db(engine, [&](storage::Connection& conn) {
        return storage::read_snapshot_estimate(conn, store, country, trim_unicode(phrase), day);
    });
    if (!row) return unexpected(std::move(row).error());
    if (!*row) return std::optional<StoredProvenance>{};
    const storage::StoredEstimate& e = **row;
    if (!e.metrics_version || !e.confidence || !e.inputs || !e.computed_at_ms) {
        return std::optional<StoredProvenance>{};
    }
    const auto confidence = storage::parse_confidence(*e.confidence);
    auto inputs = storage::parse_estimate_inputs(*e.inputs);
    if (!confidence || !inputs) return std::optional<StoredProvenance>{};
    StoredProvenance out;
    out.metrics_version = *e.metrics_version;
    out.bundle_version = e.bundle_version;
    out.confidence = *confidence;
    out.inputs = std::move(*inputs);
    out.computed_at = from_unix_ms(*e.computed_at_ms);
    // Exactly 16 hexadecimal digits; anything else reads as not recorded.
    if (e.scoring_fp && e.scoring_fp->size() == 16 &&
        std::all_of(e.scoring_fp->begin(), e.scoring_fp->end(),
                    [](char c) { return hex_digit_value(c) >= 0; })) {
        out.scoring_fp = rules::parse_scoring_fingerprint(*e.scoring_fp);
    }
    return std::optional<StoredProvenance>{std::move(out)};
}

EstimateProvenanceView provenance_view(const StoredProvenance& stored,
                                       std::optional<std::uint64_t> current_fp) {
    EstimateProvenanceView v;
    v.confidence = confidence_form(stored.confidence);
    v.metrics_version = stored.metrics_version;
    v.bundle_version = stored.bundle_version;
    v.formula = (stored.bundle_version ? std::to_string(*stored.bundle_version)
                                       : std::string("\u2013")) +
                "." + std::to_string(stored.metrics_version);
    if (stored.scoring_fp) v.scoring_fingerprint = storage::scoring_fp_text(*stored.scoring_fp);
    v.older_formula = stored.metrics_version == 0 ||
                      (stored.scoring_fp && current_fp && *stored.scoring_fp != *current_fp);
    v.computed_at = format_rfc3339_seconds(stored.computed_at);
    v.result_count = stored.inputs.result_count;
    v.top_considered = stored.inputs.top_considered;
    v.with_details = stored.inputs.with_details;
    v.autocomplete = autocomplete_form(stored.inputs.autocomplete.kind);
    if (stored.inputs.autocomplete.kind == storage::AutocompleteKind::suggested) {
        v.autocomplete_prefix = stored.inputs.autocomplete.prefix_chars;
        v.autocomplete_position = stored.inputs.autocomplete.position;
    }
    v.density = stored.inputs.density.value;
    v.density_source = density_form(stored.inputs.density.source);
    return v;
}

}  // namespace vorlaquin::engine
