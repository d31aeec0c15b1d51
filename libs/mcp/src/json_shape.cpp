#include "vorlaquin/mcp/json_shape.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

namespace vorlaquin::mcp {

using Json = nlohmann::json;

namespace {

// A non-negative whole JSON number (written without fraction or exponent), else none.
std::optional<std::uint64_t> shape_whole(const Json& object, std::string_view key) {
    const auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    if (it->is_number_unsigned()) return it->get<std::uint64_t>();
    if (it->is_number_integer() && it->get<std::int64_t>() >= 0) {
        return static_cast<std::uint64_t>(it->get<std::int64_t>());
    }
    return std::nullopt;
}

}  // namespace

Json pick_fields(const Json& source, const FieldMap& fields) {
    Json out = Json::object();
    if (!source.is_object()) return out;
    for (const auto& [from, to] : fields) {
        const auto it = source.find(from);
        if (it != source.end() && !it->is_null()) out[std::string(to)] = *it;
    }
    return out;
}

Json summarize_job(const Json& job) {
    static const FieldMap job_fields{
        {"id", "id"},
        {"kind", "kind"},
        {"projectId", "projectId"},
        {"label", "label"},
        {"status", "status"},
        {"etaSeconds", "etaSeconds"},
        {"message", "message"},
        {"pausedUntil", "pausedUntil"},
        {"aiPause", "aiPause"},
        {"error", "error"},
        {"finishedAt", "finishedAt"},
    };
    Json out = pick_fields(job, job_fields);
    if (job.is_object()) {
        const auto total = shape_whole(job, "total");
        if (total && *total != 0) {
            const std::uint64_t done = shape_whole(job, "done").value_or(0);
            out["progress"] = std::to_string(done) + "/" + std::to_string(*total);
        }
    }
    return out;
}

Json active_jobs(const Json& jobs, const std::optional<std::string>& project_id) {
    Json out = Json::array();
    if (!jobs.is_array()) return out;
    for (const Json& job : jobs) {
        if (!job.is_object()) continue;
        const auto status = job.find("status");
        if (status == job.end() || !status->is_string()) continue;
        if (*status != "queued" && *status != "running") continue;
        if (project_id) {
            const auto project = job.find("projectId");
            if (project == job.end() || !project->is_string() || *project != *project_id) continue;
        }
        out.push_back(summarize_job(job));
    }
    return out;
}

Json strip_nulls(Json value) {
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end();) {
            if (it->is_null()) {
                it = value.erase(it);
            } else {
                *it = strip_nulls(std::move(*it));
                ++it;
            }
        }
    } else if (value.is_array()) {
        for (Json& element : value) element = strip_nulls(std::move(element));
    }
    return value;
}

void weekly_points(Json& value) {
    if (!value.is_array()) return;
    const std::size_t n = value.size();
    Json kept = Json::array();
    for (std::size_t i = 0; i < n; ++i) {
        if ((n - 1 - i) % 7 == 0) kept.push_back(std::move(value[i]));
    }
    value = std::move(kept);
}

Json round1(const Json& number) {
    if (!number.is_number()) return nullptr;
    const double rounded = std::round(number.get<double>() * 10.0) / 10.0;
    if (!std::isfinite(rounded)) return nullptr;
    return rounded;
}

}  // namespace vorlaquin::mcp
