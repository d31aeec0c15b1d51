// The read-only tools through which an agent looks at the app: the overview, a project's board,
// one keyword, markets, AI and popularity status, rank alerts, the optimizer and screenshot state,
// ratings, calibration, rival changes, store facts, the publish preview, the next version, console
// apps, the assistant thread, live store search and popular searches. Each sends one query (or two
// joined ones) to the app and answers its result unchanged or condensed; none changes anything.
#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/result.hpp"
#include "vorlaquin/mcp/bridge.hpp"

namespace vorlaquin::mcp {

// The read tools' handler; none when `name` is not one of them (nothing is sent then). The
// arguments are read defensively: a value of an unexpected type counts as absent.
std::optional<Result<nlohmann::json, BridgeError>> run_read_tool(AppBridge& bridge,
                                                                 std::string_view name,
                                                                 const nlohmann::json& arguments);

}  // namespace vorlaquin::mcp
