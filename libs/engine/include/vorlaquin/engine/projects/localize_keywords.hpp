// Keyword localization: every keyword of a project gets its phrase in each of the project's
// markets (the `terms` the rank check searches): its label where people search in English, an AI
// translation made for store search elsewhere. A phrase the owner set (`manual`) is never touched;
// where the AI gives nothing the stored phrase stays, and the label fills a market without one.
// Without AI every market gets the label where nothing better is stored.
//
// Runs inside a job (the `localize` job, the keyword ideas flow, the rank check's fill of missing
// phrases, the audit). Blocks its thread; each write list is one transaction under the engine's
// database lock, and the project is announced after each. Batches run one after the other.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vorlaquin/ai/localize_batches.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/job_ctx.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {

// Which keywords and markets a run covers (absent: all of the project's) and where the caller's
// job stands: the AI step counts as one unit after `done` of `total`.
struct LocalizeRun {
    std::optional<std::vector<std::int64_t>> keyword_ids;
    std::optional<std::vector<std::string>> markets;
    std::uint32_t done = 0;
    std::uint32_t total = 1;
};

// Fails with `invalid_input` "unknown market \"{code}\"" for a kept market the store's catalogue
// lacks (before anything is written), the storage error of a read or write list, the preparation
// error of the AI task, and a batch's AI error (`cancelled` "stopped" when the job was stopped;
// phrases of earlier batches stay). Markets the AI could not serve end as a job warning.
ApiStatus localize_project_keywords(const JobContext& ctx, const storage::ProjectRow& project,
                                    const LocalizeRun& run);

// "Could not localize keywords for {countries} ({reasons}{more}); kept the existing phrase there
// (the English one where there was none). Localize again to retry.": countries upper-cased,
// sorted, once each; the first three distinct reasons (trimmed, trailing full stops dropped) and
// "; +{n} more" for the rest. None without failures.
std::optional<std::string> localize_failures_warning(
    const std::vector<ai::LocalizeFailure>& failures);

// The `localize` job: "Localizing" at 0 of 1, the run, 1 of 1, then a check of the same markets
// when asked for.
ApiStatus run_localize_job(const JobContext& ctx, std::int64_t project_id,
                           std::optional<std::vector<std::int64_t>> keyword_ids,
                           std::optional<std::vector<std::string>> markets, bool check_after);

}  // namespace vorlaquin::engine
