#include "vorlaquin/mcp/job_wait.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <thread>

#include "vorlaquin/mcp/json_shape.hpp"
#include "vorlaquin/mcp/tool_args.hpp"

namespace vorlaquin::mcp {

using nlohmann::json;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

constexpr auto fetch_interval = 5s;
constexpr auto subscribe_timeout = 10s;

std::optional<std::string> text_arg(const json& arguments, std::string_view name) {
    auto it = arguments.find(name);
    if (it == arguments.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::chrono::seconds wait_limit(const json& arguments) {
    auto it = arguments.find("timeoutSeconds");
    if (it == arguments.end()) return 45s;
    std::uint64_t seconds = 0;
    if (it->is_number_unsigned()) {
        seconds = it->get<std::uint64_t>();
    } else if (it->is_number_integer() && it->get<std::int64_t>() >= 0) {
        seconds = static_cast<std::uint64_t>(it->get<std::int64_t>());
    } else {
        return 45s;
    }
    return std::chrono::seconds(std::clamp<std::uint64_t>(seconds, 1, 50));
}

Result<json, BridgeError> wait_for_jobs(AppBridge& bridge, const json& arguments) {
    const auto limit = wait_limit(arguments);
    const auto deadline = Clock::now() + limit;
    const auto job_id = text_arg(arguments, "jobId");
    const auto project = text_arg(arguments, "projectId");
    const std::optional<std::string_view> filter = project ? std::optional<std::string_view>(*project) : std::nullopt;
    const auto call_timeout = bridge.config().call_timeout;

    auto connection = VQ_TRY(bridge.open_private_connection());
    auto receiver = connection->subscribe_events();
    (void)connection->call("subscribe", json::object(), subscribe_timeout);
    auto jobs = VQ_TRY(fetch_jobs(*connection, call_timeout, filter));

    std::set<std::string> prefinished;
    for (const auto& job : jobs) {
        if (job_is_finished(job)) prefinished.insert(job_id_text(job));
    }
    if (job_id && std::none_of(jobs.begin(), jobs.end(), [&](const json& j) { return job_id_text(j) == *job_id; })) {
        return unexpected(BridgeError::invalid_input(
            "no job with id " + *job_id + " (finished jobs may have been pruned; see get_overview)"));
    }
    bool timed_out = false;
    if (!jobs_wait_done(jobs, job_id, prefinished)) {
        auto tick = Clock::now() + fetch_interval;
        for (;;) {
            auto got = receiver->receive(std::min(deadline, tick));
            using Status = EventReceiver::Status;
            if (got.status == Status::event) {
                const auto& payload = got.event.payload;
                if (got.event.channel == "jobs://progress" && job_is_finished(payload) &&
                    !prefinished.count(job_id_text(payload)) && (!job_id || job_id_text(payload) == *job_id)) {
                    if (!project) break;
                    auto pid = payload.find("projectId");
                    if (pid != payload.end() && pid->is_string() && *pid == *project) break;
                }
                continue;
            }
            if (got.status == Status::lagged) continue;
            if (got.status == Status::closed) {
                // The socket ended: wait for the next fetch, which then reports the lost connection.
                std::this_thread::sleep_until(std::min(deadline, tick));
            }
            if (Clock::now() >= deadline) {
                timed_out = true;
                break;
            }
            if (Clock::now() < tick) continue;
            tick = Clock::now() + fetch_interval;
            jobs = VQ_TRY(fetch_jobs(*connection, call_timeout, filter));
            if (jobs_wait_done(jobs, job_id, prefinished)) break;
        }
    }
    jobs = VQ_TRY(fetch_jobs(*connection, call_timeout, filter));

    json finished = json::array();
    bool failed = false;
    for (const auto& job : jobs) {
        if (!job_is_finished(job) || prefinished.count(job_id_text(job))) continue;
        if (job_id && job_id_text(job) != *job_id) continue;
        if (job.value("status", json()) == "failed") failed = true;
        finished.push_back(summarize_job(job));
    }
    json active = active_jobs(jobs, std::nullopt);
    const bool idle = active.empty();
    json result = {{"activeJobs", std::move(active)}, {"finished", std::move(finished)}, {"idle", idle}};
    if (job_id) {
        for (const auto& job : jobs) {
            if (job_id_text(job) == *job_id) {
                result["job"] = summarize_job(job);
                break;
            }
        }
    }
    if (failed) {
        result["next"] = "A job failed; read its error and tell the owner or fix the cause before retrying.";
    } else if (idle) {
        result["next"] = "Nothing is running. Read the results (get_project_board / get_optimizer / get_assistant_thread).";
    } else {
        result["next"] = "Work is still running; call wait_for_jobs again.";
    }
    result["timedOut"] = timed_out;
    return result;
}

}  // namespace

Result<json, BridgeError> fetch_jobs(AppConnection& connection, std::chrono::nanoseconds timeout,
                                     std::optional<std::string_view> project_id) {
    auto snapshot = VQ_TRY(connection.call("get_snapshot", json::object(), timeout));
    json jobs = json::array();
    if (snapshot.is_object()) {
        if (auto it = snapshot.find("jobs"); it != snapshot.end() && it->is_array()) jobs = *it;
    }
    if (!project_id) return jobs;
    json kept = json::array();
    for (auto& job : jobs) {
        if (!job.is_object()) continue;
        auto pid = job.find("projectId");
        if (pid != job.end() && pid->is_string() && pid->get_ref<const std::string&>() == *project_id) {
            kept.push_back(std::move(job));
        }
    }
    return kept;
}

std::optional<Result<json, BridgeError>> run_job_tool(AppBridge& bridge, std::string_view name,
                                                      const json& arguments) {
    if (name == "wait_for_jobs") return wait_for_jobs(bridge, arguments);
    return std::nullopt;
}

}  // namespace vorlaquin::mcp
