// The MCP methods: checks one decoded JSON-RPC message and answers ping, initialize, tools/list
// and tools/call; everything else is refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "vorlaquin/mcp/bridge.hpp"
#include "vorlaquin/mcp/catalog.hpp"

namespace vorlaquin::mcp {

inline constexpr std::string_view latest_protocol_version = "2025-11-25";

nlohmann::json success_response(const nlohmann::json& id, nlohmann::json result);
nlohmann::json error_response(const nlohmann::json& id, std::int64_t code, std::string_view message);
nlohmann::json invalid_request(const nlohmann::json& id, std::string_view message);

// A response, or none for notifications and client responses. The tool catalogue is built on
// the first tools/list or tools/call.
std::optional<nlohmann::json> handle_message(const nlohmann::json& message, AppBridge& bridge);

}  // namespace vorlaquin::mcp
