// The rank check job: refreshes a rival's listing, fills missing phrases, searches every tracked
// phrase of the chosen markets (main market first, at most two at a time), measures the main
// market as soon as its phrases are done and the others at the end, logs the run and hands the
// results to the post-run step.
//
// Threads: the two searches in flight run on two threads the job owns; finished searches are
// handled one at a time on the job's own thread, which alone touches the run's results. After a
// stop (a store refusal, a stopped job) the searches in flight end at their next checkpoint and
// their results are dropped unlogged.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/checks/snapshot.hpp"
#include "vorlaquin/engine/checks/targets.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {

class Engine;
class JobContext;

// One successful phrase search of a run.
struct PhraseCheckResult {
    std::string country;
    std::string phrase;
    SnapshotOutcome outcome;
};

struct CheckRunResults {
    std::vector<PhraseCheckResult> results;
    // Country -> the pages of its successful searches, in finishing order.
    std::map<std::string, std::vector<SnapshotRow>> market_results;
    std::vector<std::string> measured_markets;
    SearchStats counters;
    std::optional<ApiError> last_error;
};

// What the rank check asks of the workflows around it. Each member is filled by
// `default_check_run_services`; tests replace single members.
struct CheckRunServices {
    // Reads a rival project's listing from the store and stores it.
    std::function<ApiStatus(Engine&, const storage::ProjectRow&)> refresh_listing;
    // Fills the project's keyword phrases missing in some of the markets; only `cancelled` ends
    // the run.
    std::function<ApiStatus(const JobContext&, const storage::ProjectRow&,
                            const std::optional<std::vector<std::string>>&)>
        fill_missing_phrases;
    // Computes and stores the metrics of the given markets' searched pages.
    std::function<ApiStatus(const JobContext&, const storage::ProjectRow&,
                            const std::map<std::string, std::vector<SnapshotRow>>&,
                            bool stored_only)>
        measure_markets;
    // The post-run step: the check time, coverage, alerts, and the change event.
    std::function<ApiStatus(const JobContext&, const storage::ProjectRow&,
                            const std::vector<PhraseCheckResult>&)>
        finish_check_run;
};

CheckRunServices default_check_run_services();

// The re-check summary: "Re-checked 3 unstable searches, 1 still unsure · 2 phrases came back
// empty from the store; the last check is kept"; none when nothing was re-checked or empty.
std::optional<std::string> check_run_summary(std::uint32_t rechecked, std::uint32_t unsure,
                                             std::uint32_t empty);

// The job body. `markets` keeps only targets of those countries (exact codes); `force` makes every
// search ignore stored results older than the run; `unchecked_only` searches only phrases never
// searched in their market.
ApiStatus run_check_job(const JobContext& ctx, std::int64_t project_id,
                        const std::optional<std::vector<std::string>>& markets, bool force,
                        bool unchecked_only, const CheckRunServices& services);

}  // namespace vorlaquin::engine
