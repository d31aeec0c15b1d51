// What every tools/call needs between the method handling and the tools themselves: argument
// normalising, the Action of an action tool, the queued-job reply, the custom tool dispatcher and
// the MCP tool result.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "vorlaquin/base/result.hpp"
#include "vorlaquin/mcp/bridge.hpp"
#include "vorlaquin/mcp/tool_index.hpp"

namespace vorlaquin::mcp {

using ToolOutcome = Result<nlohmann::json, BridgeError>;

// "market"/"country" texts and the text items of "markets" become lower case.
nlohmann::json normalize_arguments(const nlohmann::json& arguments);

// "<pointer>: <message>", or the message alone for the arguments object itself.
std::string schema_error_text(const SchemaError& error);

// The value without null object members, recursively; null array items stay.
nlohmann::json strip_nulls(nlohmann::json value);

// {"content": [{"type": "text", "text": <compact JSON of value>}], "isError": is_error}.
nlohmann::json tool_result(const nlohmann::json& value, bool is_error);

// The Action of an action tool: the arguments in name order, renamed, with "type" set last.
nlohmann::json build_action(const ToolSpec& tool, const nlohmann::json& arguments);

inline constexpr std::string_view queued_next_text =
    "Work runs in the background. Call wait_for_jobs (repeat until idle), then read the result "
    "(get_overview / get_project_board / get_optimizer).";

// {"action", "activeJobs", "next", "ok": true, "queued": true}; never fails (a failed snapshot read
// gives no active jobs).
nlohmann::json queued_job_reply(AppBridge& bridge, std::string_view action,
                                std::optional<std::string_view> project_id);

// Sends the Action of an action tool and gives the queued-job reply or {"action", "ok": true}.
ToolOutcome run_action_tool(AppBridge& bridge, const ToolSpec& tool, const nlohmann::json& arguments);

// The custom tool dispatcher: the first handler that claims the name gives the outcome.
ToolOutcome call_tool(AppBridge& bridge, std::string_view name, const nlohmann::json& arguments);

}  // namespace vorlaquin::mcp
