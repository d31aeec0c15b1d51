#include <algorithm>

#include <nlohmann/json.hpp>

#include "summary_fields.hpp"
#include "vorlaquin/mcp/json_shape.hpp"
#include "vorlaquin/mcp/summaries.hpp"

namespace vorlaquin::mcp {

using Json = nlohmann::json;

namespace {

const Json& overview_member(const Json& object, std::string_view key) {
    static const Json absent;
    if (!object.is_object()) return absent;
    const auto it = object.find(key);
    return it == object.end() ? absent : *it;
}

bool overview_passes(const Json& project, std::string_view key,
                     const std::optional<std::string>& wanted) {
    if (!wanted) return true;
    const Json& value = overview_member(project, key);
    return value.is_string() && value.get_ref<const std::string&>() == *wanted;
}

std::string_view finished_at_key(const Json& job) {
    const Json& value = overview_member(job, "finishedAt");
    return value.is_string() ? std::string_view(value.get_ref<const std::string&>())
                             : std::string_view();
}

}  // namespace

Json filter_overview_projects(const Json& projects, const OverviewFilter& filter) {
    Json out = Json::array();
    if (!projects.is_array()) return out;
    for (const Json& project : projects) {
        if (!overview_passes(project, "store", filter.store) ||
            !overview_passes(project, "folderId", filter.folder_id) ||
            !overview_passes(project, "kind", filter.kind)) {
            continue;
        }
        out.push_back(pick_fields(project, summary_fields::project()));
    }
    return out;
}

bool recent_job_order(const Json& a, const Json& b) {
    return finished_at_key(b) < finished_at_key(a);
}

Json summarize_overview(const Json& snapshot, const Json* alerts, const OverviewFilter& filter) {
    static const FieldMap folder_fields{{"id", "id"}, {"name", "name"}};
    static const FieldMap settings_fields{
        {"metricDriver", "metricDriver"},   {"cellDisplay", "cellDisplay"},
        {"aiProvider", "aiProvider"},       {"aiModel", "aiModel"},
        {"checkSchedule", "checkSchedule"}, {"checkHour", "checkHour"},
        {"checkSpeed", "checkSpeed"},       {"defaultMarkets", "defaultMarkets"},
    };
    Json out = Json::object();
    out["projects"] = filter_overview_projects(overview_member(snapshot, "projects"), filter);

    Json folders = Json::array();
    const Json& source_folders = overview_member(snapshot, "folders");
    if (source_folders.is_array()) {
        for (const Json& folder : source_folders)
            folders.push_back(pick_fields(folder, folder_fields));
    }
    out["folders"] = std::move(folders);

    const Json& jobs = overview_member(snapshot, "jobs");
    out["activeJobs"] = active_jobs(jobs, std::nullopt);

    std::vector<const Json*> finished;
    if (jobs.is_array()) {
        for (const Json& job : jobs) {
            const Json& status = overview_member(job, "status");
            if (status == "done" || status == "stopped" || status == "failed")
                finished.push_back(&job);
        }
    }
    std::stable_sort(finished.begin(), finished.end(),
                     [](const Json* a, const Json* b) { return recent_job_order(*a, *b); });
    Json recent = Json::array();
    for (std::size_t i = 0; i < finished.size() && i < 5; ++i)
        recent.push_back(summarize_job(*finished[i]));
    out["recentJobs"] = std::move(recent);

    out["settings"] = pick_fields(overview_member(snapshot, "settings"), settings_fields);

    if (alerts != nullptr) {
        std::uint64_t unread = 0;
        if (alerts->is_array()) {
            for (const Json& alert : *alerts) {
                if (overview_member(alert, "read") == false) ++unread;
            }
        }
        out["unreadRankAlerts"] = unread;
    }
    return out;
}

}  // namespace vorlaquin::mcp
