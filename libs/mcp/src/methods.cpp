#include "vorlaquin/mcp/methods.hpp"

#include <array>
#include <string>

#include "instructions.hpp"
#include "vorlaquin/mcp/config.hpp"
#include "vorlaquin/mcp/json_shape.hpp"
#include "vorlaquin/mcp/tool_args.hpp"
#include "vorlaquin/mcp/tool_call.hpp"

namespace vorlaquin::mcp {

using nlohmann::json;

namespace {

constexpr std::size_t max_reported_schema_errors = 8;
constexpr std::array<std::string_view, 4> supported_versions{"2025-11-25", "2025-06-18", "2025-03-26",
                                                             "2024-11-05"};

json initialize_result(const json& params) {
    std::string_view version = latest_protocol_version;
    if (params.is_object()) {
        if (auto asked = params.find("protocolVersion"); asked != params.end() && asked->is_string()) {
            for (auto known : supported_versions) {
                if (*asked == known) version = known;
            }
        }
    }
    return json{{"protocolVersion", version},
                {"capabilities", {{"tools", {{"listChanged", false}}}}},
                {"serverInfo", {{"name", "vorlaquin"}, {"title", "Vorlaquin"}, {"version", server_version}}},
                {"instructions", server_instructions()}};
}

ToolOutcome run_tool(AppBridge& bridge, const ToolCatalog& tools, std::size_t index, const json& arguments) {
    const auto& tool = tools.tools()[index];
    const auto errors = tools.check_arguments(index, arguments);
    if (!errors.empty()) {
        std::string joined;
        const auto shown = std::min(errors.size(), max_reported_schema_errors);
        for (std::size_t i = 0; i < shown; ++i) {
            if (i) joined += "; ";
            joined += errors[i];
        }
        return unexpected(BridgeError::invalid_input(std::move(joined)));
    }
    const json normalized = normalize_arguments(arguments);
    if (tool.kind == ToolKind::action) return run_action_tool(bridge, tool, normalized);
    return call_tool(bridge, tool.name, normalized);
}

// The tools/call result, or a JSON-RPC error for a malformed call.
json tools_call(const json& id, const json& params, AppBridge& bridge, const ToolCatalog& tools) {
    if (!params.is_object()) return error_response(id, -32602, "tools/call needs a tool name");
    auto name = params.find("name");
    if (name == params.end() || !name->is_string()) return error_response(id, -32602, "tools/call needs a tool name");
    const auto& tool_name = name->get_ref<const std::string&>();
    auto index = tools.find(tool_name);
    if (!index) return error_response(id, -32602, "unknown tool: " + tool_name);
    json arguments = json::object();
    if (auto given = params.find("arguments"); given != params.end() && !given->is_null()) {
        if (!given->is_object()) return error_response(id, -32602, "arguments must be an object");
        arguments = *given;
    }
    auto outcome = run_tool(bridge, tools, *index, arguments);
    if (!outcome) return success_response(id, tool_result(tool_error_result(outcome.error()), true));
    return success_response(id, tool_result(strip_nulls(std::move(*outcome)), false));
}

}  // namespace

json success_response(const json& id, json result) {
    return json{{"id", id}, {"jsonrpc", "2.0"}, {"result", std::move(result)}};
}

json error_response(const json& id, std::int64_t code, std::string_view message) {
    return json{{"error", {{"code", code}, {"message", message}}}, {"id", id}, {"jsonrpc", "2.0"}};
}

json invalid_request(const json& id, std::string_view message) { return error_response(id, -32600, message); }

std::optional<json> handle_message(const json& message, AppBridge& bridge) {
    if (!message.is_object()) return invalid_request(nullptr, "expected a JSON-RPC object");
    std::optional<json> id;
    if (auto it = message.find("id"); it != message.end()) id = *it;
    auto method = message.find("method");
    if (method == message.end() || !method->is_string()) {
        if (message.contains("result") || message.contains("error")) return std::nullopt;
        return invalid_request(id.value_or(nullptr), "missing method");
    }
    auto version = message.find("jsonrpc");
    if (version == message.end() || *version != "2.0") {
        if (!id) return std::nullopt;
        return invalid_request(*id, "jsonrpc must be \"2.0\"");
    }
    if (!id) return std::nullopt;
    json params = nullptr;
    if (auto it = message.find("params"); it != message.end()) params = *it;
    const auto& name = method->get_ref<const std::string&>();
    if (name == "ping") return success_response(*id, json::object());
    if (name == "initialize") return success_response(*id, initialize_result(params));
    if (name == "tools/list") return success_response(*id, tool_catalog().listing());
    if (name == "tools/call") return tools_call(*id, params, bridge, tool_catalog());
    return error_response(*id, -32601, "method not found: " + name);
}

}  // namespace vorlaquin::mcp
