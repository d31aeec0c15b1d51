#include "vorlaquin/mcp/tool_call.hpp"

#include "vorlaquin/mcp/json_shape.hpp"
#include "vorlaquin/mcp/job_wait.hpp"
#include "vorlaquin/mcp/read_tools.hpp"

namespace vorlaquin::mcp {

using nlohmann::json;

json tool_result(const json& value, bool is_error) {
    json content = json::object();
    content["type"] = "text";
    content["text"] = value.dump(-1, ' ', false, json::error_handler_t::replace);
    return json{{"content", json::array({std::move(content)})}, {"isError", is_error}};
}

json queued_job_reply(AppBridge& bridge, std::string_view action, const std::optional<std::string>& project_id) {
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

ToolOutcome run_action_tool(AppBridge& bridge, const ToolDef& tool, const json& arguments) {
    if (auto sent = dispatch_action(bridge, tool_action(tool, arguments)); !sent) {
        return unexpected(std::move(sent.error()));
    }
    if (!tool.queued) return json{{"action", tool.action}, {"ok", true}};
    std::optional<std::string> project;
    if (auto it = arguments.find("projectId"); it != arguments.end() && it->is_string()) {
        project = it->get<std::string>();
    }
    return queued_job_reply(bridge, tool.action, project);
}

ToolOutcome call_tool(AppBridge& bridge, std::string_view name, const json& arguments) {
    if (auto read = run_read_tool(bridge, name, arguments)) return std::move(*read);
    if (auto waited = run_job_tool(bridge, name, arguments)) return std::move(*waited);
    return unexpected(BridgeError::internal("no handler for " + std::string(name)));
}

}  // namespace vorlaquin::mcp
