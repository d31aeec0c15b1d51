#include "vorlaquin/mcp/jobs.hpp"

#include <array>
#include <cstdint>
#include <string>

namespace vorlaquin::mcp {

using nlohmann::json;

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 11> job_fields{{
    {"id", "id"}, {"kind", "kind"}, {"projectId", "projectId"}, {"label", "label"}, {"status", "status"},
    {"etaSeconds", "etaSeconds"}, {"message", "message"}, {"pausedUntil", "pausedUntil"},
    {"aiPause", "aiPause"}, {"error", "error"}, {"finishedAt", "finishedAt"},
}};

// A JSON integer written without fraction or exponent, from 0 to 2^64-1.
std::optional<std::uint64_t> whole_count(const json& job, std::string_view name) {
    auto it = job.find(name);
    if (it == job.end()) return std::nullopt;
    if (it->is_number_unsigned()) return it->get<std::uint64_t>();
    if (it->is_number_integer() && it->get<std::int64_t>() >= 0) {
        return static_cast<std::uint64_t>(it->get<std::int64_t>());
    }
    return std::nullopt;
}

}  // namespace

json pick_fields(const json& value, FieldTable table) {
    json out = json::object();
    if (!value.is_object()) return out;
    for (const auto& [source, output] : table) {
        auto it = value.find(source);
        if (it != value.end() && !it->is_null()) out[std::string(output)] = *it;
    }
    return out;
}

json summarize_job(const json& job) {
    json summary = pick_fields(job, job_fields);
    if (!job.is_object()) return summary;
    const auto done = whole_count(job, "done").value_or(0);
    if (auto total = whole_count(job, "total"); total && *total > 0) {
        summary["progress"] = std::to_string(done) + "/" + std::to_string(*total);
    }
    return summary;
}

json active_jobs(const json& jobs, std::optional<std::string_view> project_id) {
    json out = json::array();
    if (!jobs.is_array()) return out;
    for (const auto& job : jobs) {
        if (!job.is_object()) continue;
        auto status = job.find("status");
        if (status == job.end() || !status->is_string()) continue;
        const auto& s = status->get_ref<const std::string&>();
        if (s != "queued" && s != "running") continue;
        if (project_id) {
            auto pid = job.find("projectId");
            if (pid == job.end() || !pid->is_string() || pid->get_ref<const std::string&>() != *project_id) continue;
        }
        out.push_back(summarize_job(job));
    }
    return out;
}

}  // namespace vorlaquin::mcp
