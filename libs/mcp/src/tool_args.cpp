#include "vorlaquin/mcp/tool_args.hpp"

#include <nlohmann/json.hpp>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/mcp/json_shape.hpp"

namespace vorlaquin::mcp {

using Json = nlohmann::json;

namespace {

bool job_status_is(const Json& job, std::initializer_list<std::string_view> words) {
    if (!job.is_object()) return false;
    const auto it = job.find("status");
    if (it == job.end() || !it->is_string()) return false;
    const auto& status = it->get_ref<const std::string&>();
    for (const std::string_view word : words) {
        if (status == word) return true;
    }
    return false;
}

bool job_is_active(const Json& job) {
    return job_status_is(job, {"queued", "running"});
}

}  // namespace

std::string truncate_text(std::string_view text, std::size_t max_chars) {
    const std::size_t total = char_count(text);
    if (total <= max_chars) return std::string(text);
    std::string out(truncate_chars(text, max_chars));
    out += "\u2026 [";
    out += std::to_string(total);
    out += " chars total]";
    return out;
}

std::string first_chars(std::string_view text, std::size_t n) {
    return std::string(truncate_chars(text, n));
}

std::pair<std::string, Json> fold_market_arg(std::string key, Json value) {
    if ((key == "market" || key == "country") && value.is_string()) {
        value = unicode_lower(value.get_ref<const std::string&>());
    } else if (key == "markets" && value.is_array()) {
        for (Json& element : value) {
            if (element.is_string()) element = unicode_lower(element.get_ref<const std::string&>());
        }
    }
    return {std::move(key), std::move(value)};
}

Json normalize_arguments(const Json& arguments) {
    Json folded = Json::object();
    if (!arguments.is_object()) return folded;
    for (const auto& [key, value] : arguments.items()) {
        auto [name, member] = fold_market_arg(key, value);
        folded[name] = std::move(member);
    }
    return folded;
}

bool jobs_wait_done(const Json& jobs, const std::optional<std::string>& job_id,
                    const std::set<std::string>& finished_before) {
    static const Json no_jobs = Json::array();
    const Json& list = jobs.is_array() ? jobs : no_jobs;
    if (job_id) {
        for (const Json& job : list) {
            if (!job.is_object()) continue;
            if (job_id_text(job) == *job_id) return job_is_finished(job);
        }
        return true;  // the job is gone: nothing left to wait for
    }
    bool any_active = false;
    for (const Json& job : list) any_active = any_active || job_is_active(job);
    if (!any_active) return true;
    for (const Json& job : list) {
        if (job_is_finished(job) && !finished_before.contains(job_id_text(job))) return true;
    }
    return false;
}

Result<std::string, BridgeError> required_str_arg(const Json& arguments, std::string_view name) {
    if (arguments.is_object()) {
        const auto it = arguments.find(name);
        if (it != arguments.end() && it->is_string()) return it->get<std::string>();
    }
    return unexpected(BridgeError::invalid_input("missing \"" + std::string(name) + "\""));
}

std::uint64_t uint_arg_or(const Json& arguments, std::string_view name, std::uint64_t fallback) {
    if (!arguments.is_object()) return fallback;
    const auto it = arguments.find(name);
    if (it == arguments.end()) return fallback;
    if (it->is_number_unsigned()) return it->get<std::uint64_t>();
    if (it->is_number_integer()) {
        const auto v = it->get<std::int64_t>();
        return v >= 0 ? static_cast<std::uint64_t>(v) : fallback;
    }
    return fallback;
}

bool job_is_finished(const Json& job) {
    return job_status_is(job, {"done", "failed", "stopped"});
}

std::string job_id_text(const Json& job) {
    if (!job.is_object()) return {};
    const auto it = job.find("id");
    return it != job.end() && it->is_string() ? it->get<std::string>() : std::string();
}

Json thin_trend(Json value) {
    if (value.is_object()) {
        const auto it = value.find("trend");
        if (it != value.end()) weekly_points(*it);
    }
    return value;
}

}  // namespace vorlaquin::mcp
