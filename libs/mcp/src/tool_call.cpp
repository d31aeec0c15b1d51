#include "vorlaquin/mcp/tool_call.hpp"

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/mcp/jobs.hpp"
#include "vorlaquin/mcp/job_wait.hpp"

namespace vorlaquin::mcp {

using nlohmann::json;

json normalize_arguments(const json& arguments) {
    if (!arguments.is_object()) return arguments;
    json out = arguments;
    for (auto& [name, value] : out.items()) {
        if ((name == "market" || name == "country") && value.is_string()) {
            value = unicode_lower(value.get<std::string>());
        } else if (name == "markets" && value.is_array()) {
            for (auto& item : value) {
                if (item.is_string()) item = unicode_lower(item.get<std::string>());
            }
        }
    }
    return out;
}

std::string schema_error_text(const SchemaError& error) {
    if (error.pointer.empty()) return error.message;
    return error.pointer + ": " + error.message;
}

json strip_nulls(json value) {
    if (value.is_array()) {
        for (auto& item : value) item = strip_nulls(std::move(item));
    } else if (value.is_object()) {
        json out = json::object();
        for (auto& [name, member] : value.items()) {
            if (!member.is_null()) out[name] = strip_nulls(std::move(member));
        }
        return out;
    }
    return value;
}

json tool_result(const json& value, bool is_error) {
    json content = json::object();
    content["type"] = "text";
    content["text"] = value.dump(-1, ' ', false, json::error_handler_t::replace);
    return json{{"content", json::array({std::move(content)})}, {"isError", is_error}};
}

json build_action(const ToolSpec& tool, const json& arguments) {
    json action = json::object();
    if (arguments.is_object()) {
        for (const auto& [name, value] : arguments.items()) {
            std::string field = name;
            for (const auto& [argument, renamed] : tool.renames) {
                if (argument == name) {
                    field = renamed;
                    break;
                }
            }
            action[field] = value;
        }
    }
    action["type"] = tool.action;
    return action;
}

json queued_job_reply(AppBridge& bridge, std::string_view action, std::optional<std::string_view> project_id) {
    json jobs;
    if (auto snapshot = bridge_request(bridge, "get_snapshot", json::object(), bridge.config().call_timeout);
        snapshot && snapshot->is_object()) {
        if (auto it = snapshot->find("jobs"); it != snapshot->end()) jobs = *it;
    }
    return json{{"action", action},
                {"activeJobs", active_jobs(jobs, project_id)},
                {"next", queued_next_text},
                {"ok", true},
                {"queued", true}};
}

ToolOutcome run_action_tool(AppBridge& bridge, const ToolSpec& tool, const json& arguments) {
    if (auto sent = dispatch_action(bridge, build_action(tool, arguments)); !sent) {
        return unexpected(std::move(sent.error()));
    }
    if (!tool.queued) return json{{"action", tool.action}, {"ok", true}};
    std::optional<std::string_view> project;
    if (auto it = arguments.find("projectId"); it != arguments.end() && it->is_string()) {
        project = it->get_ref<const std::string&>();
    }
    return queued_job_reply(bridge, tool.action, project);
}

ToolOutcome call_tool(AppBridge& bridge, std::string_view name, const json& arguments) {
    if (auto waited = run_job_tool(bridge, name, arguments)) return std::move(*waited);
    return unexpected(BridgeError::internal("no handler for " + std::string(name)));
}

}  // namespace vorlaquin::mcp
