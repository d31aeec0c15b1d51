// The snapshot: every project with its summary card, the folders, the jobs worth showing and the
// settings; the first read of the window and of agents. Also the pieces other views share: the
// project pairs (confirmed and suggested), the set of busy projects and one project's card.
//
// Read-only and synchronous: callers run these on the blocking pool. Each group of reads takes
// the engine's database lock on its own and releases it before the next, so a snapshot is not one
// transaction; the first failed read is the whole call's error (nothing partial is returned).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/projects/rivals.hpp"
#include "vorlaquin/engine/views/forms.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {

class Engine;

// Project id to partner id, both directions.
struct ProjectPairs {
    std::map<std::int64_t, std::int64_t> paired;
    std::map<std::int64_t, std::int64_t> suggested;
};

// The confirmed pairs, and for the projects without a partner at most one suggested partner each
// (by name and developer, strongest match first; declined pairs never).
ApiResult<ProjectPairs> load_project_pairs(Engine& engine,
                                           const std::vector<storage::ProjectRow>& projects);

// The projects with a queued or running job other than a review sync.
ApiResult<std::set<std::int64_t>> busy_project_ids(Engine& engine);

// One project's card. A caller that has already read the project's newest stored searches
// (the board) passes them as `latest`, so they are not read and decoded a second time.
ApiResult<ProjectSummary> project_summary(Engine& engine, const storage::ProjectRow& project,
                                          const ProjectPairs& pairs,
                                          const std::set<std::int64_t>& busy,
                                          const LatestSerps* latest = nullptr);

// The active jobs (running, then queued in queue order), then at most 10 finished ones among the
// 20 newest jobs.
ApiResult<std::vector<Job>> snapshot_jobs(Engine& engine);

ApiResult<Snapshot> snapshot_view(Engine& engine);

}  // namespace vorlaquin::engine
