#include "vorlaquin/engine/consoles/analytics_sweep.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "vorlaquin/engine/consoles/credentials.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/storage/projects.hpp"
#include "vorlaquin/storage/store_analytics.hpp"

namespace vorlaquin::engine {

namespace {

struct DueProject {
    std::int64_t project_id = 0;
    std::optional<UtcTime> synced_at;  // none: never synced
};

bool sweeps_before(const DueProject& a, const DueProject& b) {
    if (a.synced_at != b.synced_at) {
        if (!a.synced_at) return true;
        if (!b.synced_at) return false;
        return *a.synced_at < *b.synced_at;
    }
    return a.project_id < b.project_id;
}

bool is_due(const storage::AnalyticsSyncState& sync, UtcTime now) {
    if (sync.synced_at > now) return false;
    const auto interval = sync.state == "error" ? kAnalyticsRetryInterval : kAnalyticsSyncInterval;
    return now - sync.synced_at >= interval;
}

// Whether the project is one whose analytics the sweep keeps: an own app with a linked account
// that resolves, and for Google Play a connected reports bucket.
ApiResult<bool> is_candidate(Engine& engine, const storage::ProjectRow& project) {
    if (project.kind != storage::ProjectKind::mine || !project.console_account_id ||
        !project.store_app_id) {
        return false;
    }
    auto account = project_console_account(engine, project);
    if (!account) return false;
    if (project.store == Store::google) {
        const auto bucket = VQ_TRY(read_reports_bucket(engine, account->id));
        if (!bucket) return false;
    }
    return true;
}

}  // namespace

ApiResult<std::uint32_t> analytics_sweep(Engine& engine) {
    const UtcTime now = engine.clock().now();
    const auto projects =
        VQ_TRY(with_db(engine, [](storage::Connection& conn) { return storage::list_projects(conn); }));

    std::vector<DueProject> due;
    for (const auto& project : projects) {
        if (!VQ_TRY(is_candidate(engine, project))) continue;
        const auto sync = VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
            return storage::read_analytics_sync(conn, project.id);
        }));
        if (!sync) {
            due.push_back({project.id, std::nullopt});
        } else if (is_due(*sync, now)) {
            due.push_back({project.id, sync->synced_at});
        }
    }
    std::sort(due.begin(), due.end(), sweeps_before);

    std::uint32_t queued = 0;
    for (const auto& entry : due) {
        const auto row = VQ_TRY(enqueue_job_once(engine, tasks::AnalyticsSync{entry.project_id},
                                                 /*manual=*/false));
        if (row) ++queued;
    }
    return queued;
}

}  // namespace vorlaquin::engine
