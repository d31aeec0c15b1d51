// What every tools/call needs between the method handling and the tools themselves: the reply of
// an action tool, the queued-job reply, the custom tool dispatcher and the MCP tool result.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "vorlaquin/base/result.hpp"
#include "vorlaquin/mcp/bridge.hpp"
#include "vorlaquin/mcp/catalog.hpp"

namespace vorlaquin::mcp {

using ToolOutcome = Result<nlohmann::json, BridgeError>;

// {"content": [{"type": "text", "text": <compact JSON of value>}], "isError": is_error}.
nlohmann::json tool_result(const nlohmann::json& value, bool is_error);

inline constexpr std::string_view queued_next_text =
    "Work runs in the background. Call wait_for_jobs (repeat until idle), then read the result "
    "(get_overview / get_project_board / get_optimizer).";

// {"action", "activeJobs", "next", "ok": true, "queued": true}; never fails (a failed snapshot read
// gives no active jobs).
nlohmann::json queued_job_reply(AppBridge& bridge, std::string_view action,
                                const std::optional<std::string>& project_id);

// Sends the Action of an action tool and gives the queued-job reply or {"action", "ok": true}.
ToolOutcome run_action_tool(AppBridge& bridge, const ToolDef& tool, const nlohmann::json& arguments);

// The custom tool dispatcher: the first handler that claims the name gives the outcome.
ToolOutcome call_tool(AppBridge& bridge, std::string_view name, const nlohmann::json& arguments);

}  // namespace vorlaquin::mcp
