#include "vorlaquin/engine/optimizer/measure_phrases.hpp"

#include <algorithm>
#include <optional>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/engine/checks/autocomplete.hpp"
#include "vorlaquin/engine/checks/market_density.hpp"
#include "vorlaquin/engine/checks/run_estimates.hpp"
#include "vorlaquin/engine/checks/snapshot.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/rules/estimates.hpp"
#include "vorlaquin/storage/popularity.hpp"

namespace vorlaquin::engine {
namespace {

constexpr std::string_view kMeasureTarget = "engine::workflows::check";

ApiResult<std::optional<std::uint8_t>> current_popularity(Engine& engine, Store store,
                                                          std::string_view country,
                                                          std::string_view phrase) {
    const auto readings = VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
        return storage::read_current_popularity(conn, store, country, phrase);
    }));
    std::optional<std::uint8_t> best;
    for (const auto& reading : readings) {
        if (!best || reading.score > *best) best = reading.score;
    }
    return best;
}

}  // namespace

ApiResult<std::vector<PhraseMetric>> measure_phrases(Engine& engine, const JobContext& ctx,
                                                     const storage::ProjectRow& project,
                                                     std::string_view country,
                                                     std::span<const std::string> phrases,
                                                     bool stored_only_density) {
    const Store store = project.store;
    const std::int64_t project_ids[] = {project.id};

    // One slot per phrase; a failed search leaves its slot empty.
    std::vector<std::optional<SnapshotRow>> rows(phrases.size());
    std::vector<PhraseSample> samples;
    std::vector<std::string> searched;
    for (std::size_t i = 0; i < phrases.size(); ++i) {
        auto outcome = take_serp_snapshot(engine, ctx, store, country, phrases[i], project_ids,
                                          std::nullopt, std::nullopt);
        if (!outcome) {
            const ApiError& error = outcome.error();
            if (error.code == codes::rate_limited || error.code == codes::cancelled) {
                return unexpected(error);
            }
            log_event(LogLevel::warn, kMeasureTarget, "measure failed",
                      {{"phrase", phrases[i]}, {"error", error.message}});
            continue;
        }
        samples.push_back({phrases[i], outcome->row.top});
        searched.push_back(phrases[i]);
        rows[i] = std::move(outcome->row);
    }

    MarketEstimateBasis basis;
    basis.store = store;
    basis.density =
        VQ_TRY(compute_market_density(engine, ctx, store, country, samples, stored_only_density));
    basis.own_apps = VQ_TRY(own_app_ids(engine, store));
    basis.signals =
        VQ_TRY(collect_autocomplete_signals(engine, ctx, store, country, searched, false));

    std::vector<PhraseMetric> measured;
    measured.reserve(phrases.size());
    for (std::size_t i = 0; i < phrases.size(); ++i) {
        PhraseMetric metric;
        metric.phrase = phrases[i];
        metric.popularity = VQ_TRY(current_popularity(engine, store, country, phrases[i]));
        if (rows[i]) {
            const SnapshotRow& row = *rows[i];
            basis.stamp = estimate_stamp(engine);
            const RowEstimate estimate = VQ_TRY(with_db(
                engine, [&](storage::Connection& conn) { return save_row_estimate(conn, basis, row); }));
            metric.volume = estimate.volume;
            metric.difficulty = estimate.difficulty;
            if (project.store_app_id) {
                metric.rank = rules::rank_in_results(row.result_ids, *project.store_app_id);
            }
        }
        measured.push_back(std::move(metric));
    }
    return measured;
}

namespace {

bool holds_phrase(const std::vector<PhraseMetric>& list, const std::string& phrase) {
    return std::any_of(list.begin(), list.end(), [&](const auto& m) { return m.phrase == phrase; });
}

bool complete_metric(const PhraseMetric& metric) { return metric.volume && metric.difficulty; }

}  // namespace

std::vector<PhraseMetric> append_new_metrics(std::vector<PhraseMetric> first,
                                             const std::vector<PhraseMetric>& second) {
    for (const auto& metric : second) {
        if (!holds_phrase(first, metric.phrase)) first.push_back(metric);
    }
    return first;
}

std::vector<PhraseMetric> merge_measured_phrases(const std::vector<PhraseMetric>& stored,
                                                 const std::vector<PhraseMetric>& fresh) {
    std::vector<PhraseMetric> merged;
    merged.reserve(stored.size());
    for (const auto& old : stored) {
        const auto found = std::find_if(fresh.begin(), fresh.end(), [&](const auto& m) {
            return m.phrase == old.phrase && complete_metric(m);
        });
        merged.push_back(found != fresh.end() ? *found : old);
    }
    std::vector<PhraseMetric> added;
    for (const auto& metric : fresh) {
        if (complete_metric(metric) && !holds_phrase(stored, metric.phrase)) added.push_back(metric);
    }
    return append_new_metrics(std::move(merged), added);
}

std::vector<std::string> union_phrases(std::vector<std::string> first,
                                       const std::vector<std::string>& second) {
    const std::size_t own = first.size();
    for (const auto& text : second) {
        if (std::find(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(own), text) ==
            first.begin() + static_cast<std::ptrdiff_t>(own)) {
            first.push_back(text);
        }
    }
    return first;
}

}  // namespace vorlaquin::engine
