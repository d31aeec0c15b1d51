// wait_for_jobs: blocks for at most 50 s until background work in the app changes state, on a
// connection of its own that subscribes to the app's job events.
#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "vorlaquin/mcp/bridge.hpp"

namespace vorlaquin::mcp {

// The job tools' handler; none when `name` is not one of its tools.
std::optional<Result<nlohmann::json, BridgeError>> run_job_tool(AppBridge& bridge, std::string_view name,
                                                                const nlohmann::json& arguments);

// The app's jobs (its snapshot's "jobs"), only those of `project_id` when given.
Result<nlohmann::json, BridgeError> fetch_jobs(AppConnection& connection, std::chrono::nanoseconds timeout,
                                               std::optional<std::string_view> project_id);

}  // namespace vorlaquin::mcp
