#include "vorlaquin/engine/views/snapshot.hpp"

#include <algorithm>
#include <string>
#include <tuple>
#include <unordered_set>
#include <utility>

#include <nlohmann/json.hpp>

#include "vorlaquin/base/time.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/settings.hpp"
#include "vorlaquin/netkit/store_link.hpp"
#include "vorlaquin/rules/app_pairs.hpp"
#include "vorlaquin/storage/folders.hpp"
#include "vorlaquin/storage/jobs.hpp"
#include "vorlaquin/storage/keywords.hpp"
#include "vorlaquin/storage/optimizer_state.hpp"
#include "vorlaquin/storage/serp_snapshots.hpp"
#include "vorlaquin/storage/terms.hpp"

namespace vorlaquin::engine {
namespace {

using PairRows = std::vector<std::pair<std::int64_t, std::int64_t>>;

storage::StorageResult<std::pair<std::int64_t, std::int64_t>> snapshot_pair_row(
    const storage::Row& row) {
    std::int64_t apple = 0;
    std::int64_t google = 0;
    VQ_TRY(row.read(0, apple, google));
    return std::pair{apple, google};
}

struct SnapshotPairCandidate {
    const storage::ProjectRow* project;
    std::optional<std::string> developer;
};

std::vector<SnapshotPairCandidate> snapshot_candidates(
    const std::vector<storage::ProjectRow>& projects, Store store,
    const std::set<std::int64_t>& paired_ids) {
    std::vector<SnapshotPairCandidate> out;
    for (const auto& p : projects) {
        if (p.store != store || p.kind == storage::ProjectKind::brainstorm) continue;
        if (paired_ids.contains(p.id)) continue;
        out.push_back({&p, rules::developer_key(p.developer)});
    }
    return out;
}

ProjectKind snapshot_kind(storage::ProjectKind kind) {
    switch (kind) {
        case storage::ProjectKind::mine:
            return ProjectKind::mine;
        case storage::ProjectKind::competitor:
            return ProjectKind::competitor;
        case storage::ProjectKind::brainstorm:
            return ProjectKind::brainstorm;
    }
    return ProjectKind::mine;
}

CheckSchedule snapshot_schedule(storage::CheckSchedule schedule) {
    return static_cast<CheckSchedule>(static_cast<std::uint8_t>(schedule));
}

// The optimizer's step at "/state/step": its name, or an object whose single key is its name.
OptimizerStep snapshot_audit_step(const std::optional<storage::OptimizerStateRow>& row) {
    if (!row) return OptimizerStep::idle;
    const auto doc = nlohmann::json::parse(row->state, nullptr, false);
    if (doc.is_discarded()) return OptimizerStep::idle;
    const nlohmann::json::json_pointer pointer("/state/step");
    if (!doc.contains(pointer)) return OptimizerStep::idle;
    const auto& value = doc.at(pointer);
    std::string name;
    if (value.is_string()) {
        name = value.get<std::string>();
    } else if (value.is_object() && value.size() == 1) {
        name = value.begin().key();
    } else {
        return OptimizerStep::idle;
    }
    for (std::size_t i = 0; i < std::size(kOptimizerStepNames); ++i) {
        if (kOptimizerStepNames[i] == name) return static_cast<OptimizerStep>(i);
    }
    return OptimizerStep::idle;
}

struct SnapshotProjectReads {
    std::vector<std::string> markets;
    std::vector<storage::KeywordRow> keywords;
};

struct SnapshotCheckReads {
    std::vector<storage::TermSnapshot> latest;
    std::vector<std::pair<std::string, std::string>> tracked;
    std::optional<storage::OptimizerStateRow> optimizer;
};

struct PairKeyHash {
    std::size_t operator()(const std::pair<std::string, std::string>& key) const {
        return std::hash<std::string>{}(key.first) * 31 ^ std::hash<std::string>{}(key.second);
    }
};

}  // namespace

ApiResult<ProjectPairs> load_project_pairs(Engine& engine,
                                           const std::vector<storage::ProjectRow>& projects) {
    auto rows = VQ_TRY(with_db(
        engine,
        [](storage::Connection& conn) -> storage::StorageResult<std::pair<PairRows, PairRows>> {
            auto confirmed = VQ_TRY(storage::query_list(
                conn, "SELECT apple_id, google_id FROM project_pairs ORDER BY apple_id",
                snapshot_pair_row));
            auto dismissed = VQ_TRY(storage::query_list(
                conn, "SELECT apple_id, google_id FROM project_pair_dismissed", snapshot_pair_row));
            return std::pair{std::move(confirmed), std::move(dismissed)};
        }));

    ProjectPairs pairs;
    std::set<std::int64_t> paired_ids;
    for (const auto& [apple, google] : rows.first) {
        pairs.paired[apple] = google;
        pairs.paired[google] = apple;
        paired_ids.insert(apple);
        paired_ids.insert(google);
    }
    const std::set<std::pair<std::int64_t, std::int64_t>> dismissed(rows.second.begin(),
                                                                    rows.second.end());

    const auto apple = snapshot_candidates(projects, Store::apple, paired_ids);
    const auto google = snapshot_candidates(projects, Store::google, paired_ids);
    std::vector<std::tuple<std::uint8_t, std::int64_t, std::int64_t>> scored;
    for (const auto& a : apple) {
        for (const auto& b : google) {
            if (a.project->kind != b.project->kind) continue;
            const auto level = rules::pair_match_level(a.project->name, b.project->name);
            const bool same_developer = a.developer && b.developer && *a.developer == *b.developer;
            const bool accepted =
                same_developer ? level >= 1
                               : (a.project->kind == storage::ProjectKind::mine && level >= 2);
            if (!accepted) continue;
            if (dismissed.contains({a.project->id, b.project->id})) continue;
            scored.emplace_back(level, a.project->id, b.project->id);
        }
    }
    std::sort(scored.begin(), scored.end(), [](const auto& x, const auto& y) {
        if (std::get<0>(x) != std::get<0>(y)) return std::get<0>(x) > std::get<0>(y);
        return std::tie(std::get<1>(x), std::get<2>(x)) < std::tie(std::get<1>(y), std::get<2>(y));
    });
    std::set<std::int64_t> used;
    for (const auto& [level, a, b] : scored) {
        if (used.contains(a) || used.contains(b)) continue;
        used.insert(a);
        used.insert(b);
        pairs.suggested[a] = b;
        pairs.suggested[b] = a;
    }
    return pairs;
}

ApiResult<std::set<std::int64_t>> busy_project_ids(Engine& engine) {
    const auto active = VQ_TRY(
        with_db(engine, [](storage::Connection& conn) { return storage::list_active_jobs(conn); }));
    std::set<std::int64_t> busy;
    for (const auto& job : active) {
        if (job.kind != "reviews" && job.project_id) busy.insert(*job.project_id);
    }
    return busy;
}

ApiResult<ProjectSummary> project_summary(Engine& engine, const storage::ProjectRow& project,
                                          const ProjectPairs& pairs,
                                          const std::set<std::int64_t>& busy,
                                          const LatestSerps* latest) {
    auto listed = VQ_TRY(with_db(
        engine, [&](storage::Connection& conn) -> storage::StorageResult<SnapshotProjectReads> {
            SnapshotProjectReads reads;
            reads.markets = VQ_TRY(storage::list_project_markets(conn, project.id));
            reads.keywords = VQ_TRY(storage::list_keywords(conn, project.id));
            return reads;
        }));
    std::unordered_set<std::int64_t> visible;
    for (const auto& k : listed.keywords) {
        if (!k.hidden) visible.insert(k.id);
    }
    auto checks = VQ_TRY(with_db(
        engine, [&](storage::Connection& conn) -> storage::StorageResult<SnapshotCheckReads> {
            SnapshotCheckReads reads;
            if (latest == nullptr)
                reads.latest = VQ_TRY(storage::read_latest_serps(conn, project.id));
            reads.tracked = VQ_TRY(storage::read_tracked_phrases(conn, project.id));
            reads.optimizer = VQ_TRY(storage::read_optimizer_state(conn, project.id));
            return reads;
        }));

    ProjectSummary s;
    s.id = std::to_string(project.id);
    s.store = project.store;
    s.kind = snapshot_kind(project.kind);
    s.name = project.name;
    s.app_id = project.store_app_id;
    if (project.icon_url) s.icon_url = netkit::safe_store_link(*project.icon_url);
    s.developer = project.developer;
    if (project.folder_id) s.folder_id = std::to_string(*project.folder_id);
    s.order = project.position;
    s.markets = std::move(listed.markets);
    s.main_market = project.main_country;
    s.brief = project.brief;
    s.auto_check = snapshot_schedule(project.auto_check);
    s.keyword_count = static_cast<std::uint32_t>(visible.size());

    // The newest search of each (keyword, market), from whichever source the caller chose.
    struct LatestTerm {
        std::int64_t keyword_id;
        const std::string& country;
        const storage::SerpSnapshot& snapshot;
    };
    std::vector<LatestTerm> terms;
    if (latest != nullptr) {
        terms.reserve(latest->size());
        for (const auto& [key, snapshot] : *latest)
            terms.push_back({key.first, key.second, snapshot});
    } else {
        terms.reserve(checks.latest.size());
        for (const auto& term : checks.latest) {
            terms.push_back({term.keyword_id, term.country, term.snapshot});
        }
    }

    if (project.store_app_id) {
        std::unordered_set<std::int64_t> top10;
        for (const auto& term : terms) {
            if (term.country != project.main_country || !visible.contains(term.keyword_id))
                continue;
            const auto& ids = term.snapshot.result_ids;
            const auto end =
                ids.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(ids.size(), 10));
            if (std::find(ids.begin(), end, *project.store_app_id) != end) {
                top10.insert(term.keyword_id);
            }
        }
        s.top10_count = static_cast<std::uint32_t>(top10.size());
    }

    std::unordered_set<std::pair<std::string, std::string>, PairKeyHash> checked_pairs;
    for (const auto& term : terms) {
        if (visible.contains(term.keyword_id)) {
            checked_pairs.emplace(term.country, term.snapshot.phrase);
        }
    }
    std::uint32_t checked = 0;
    if (!visible.empty() && !terms.empty()) {
        for (const auto& pair : checks.tracked) {
            if (checked_pairs.contains(pair)) ++checked;
        }
    }
    s.checked_phrases = checked;
    s.unchecked_phrases = checks.tracked.size() > checked
                              ? static_cast<std::uint32_t>(checks.tracked.size() - checked)
                              : 0;
    if (project.last_checked_at) s.checked_at = format_rfc3339_seconds(*project.last_checked_at);
    s.busy = busy.contains(project.id);
    s.audit_step = snapshot_audit_step(checks.optimizer);
    if (auto it = pairs.paired.find(project.id); it != pairs.paired.end()) {
        s.paired_with = std::to_string(it->second);
    }
    if (auto it = pairs.suggested.find(project.id); it != pairs.suggested.end()) {
        s.pair_suggestion = std::to_string(it->second);
    }
    return s;
}

ApiResult<std::vector<Job>> snapshot_jobs(Engine& engine) {
    auto rows = VQ_TRY(
        with_db(engine,
                [](storage::Connection& conn)
                    -> storage::StorageResult<
                        std::pair<std::vector<storage::JobRow>, std::vector<storage::JobRow>>> {
                    auto active = VQ_TRY(storage::list_active_jobs(conn));
                    auto recent = VQ_TRY(storage::list_recent_jobs(conn));
                    return std::pair{std::move(active), std::move(recent)};
                }));
    std::vector<storage::JobRow> listed = std::move(rows.first);
    std::size_t finished = 0;
    for (auto& row : rows.second) {
        if (finished == 10) break;
        if (row.state == storage::JobState::queued || row.state == storage::JobState::running) {
            continue;
        }
        listed.push_back(std::move(row));
        ++finished;
    }
    std::vector<Job> jobs;
    jobs.reserve(listed.size());
    for (const auto& row : listed) jobs.push_back(VQ_TRY(job_view(engine, row)));
    return jobs;
}

ApiResult<Snapshot> snapshot_view(Engine& engine) {
    auto [projects, folders] = VQ_TRY(
        with_db(engine,
                [](storage::Connection& conn)
                    -> storage::StorageResult<
                        std::pair<std::vector<storage::ProjectRow>, std::vector<storage::Folder>>> {
                    auto projects = VQ_TRY(storage::list_projects(conn));
                    auto folders = VQ_TRY(storage::list_folders(conn));
                    return std::pair{std::move(projects), std::move(folders)};
                }));
    const auto busy = VQ_TRY(busy_project_ids(engine));
    const auto pairs = VQ_TRY(load_project_pairs(engine, projects));

    Snapshot snapshot;
    snapshot.projects.reserve(projects.size());
    for (const auto& project : projects) {
        snapshot.projects.push_back(VQ_TRY(project_summary(engine, project, pairs, busy)));
    }
    for (const auto& folder : folders) {
        snapshot.folders.push_back({std::to_string(folder.id), folder.name, folder.position});
    }
    snapshot.jobs = VQ_TRY(snapshot_jobs(engine));
    snapshot.settings = VQ_TRY(load_settings(engine));
    return snapshot;
}

}  // namespace vorlaquin::engine
