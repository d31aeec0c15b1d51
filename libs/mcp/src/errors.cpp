#include "vorlaquin/mcp/errors.hpp"

#include <array>
#include <string_view>
#include <utility>

namespace vorlaquin::mcp {

using nlohmann::json;

namespace {

// Reads the four members by the shared rules; false when one has the wrong type.
bool read_members(const json* code, const json* message, const json* action, const json* details,
                  ApiError& out) {
    if (!code || !code->is_string() || !message || !message->is_string()) return false;
    out.code = code->get<std::string>();
    out.message = message->get<std::string>();
    if (action && !action->is_null()) {
        if (!action->is_string()) return false;
        out.action = action->get<std::string>();
    }
    if (details && !details->is_null()) out.details = *details;
    return true;
}

const json* member(const json& object, std::string_view name) {
    auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

constexpr std::string_view ai_hint =
    "No working AI provider. Call get_ai_status, then set_ai_provider / test_ai_provider, or ask the "
    "owner to finish AI setup in the app.";

constexpr std::array<std::pair<std::string_view, std::string_view>, 14> hints{{
    {"timeout", "The app is busy. Call wait_for_jobs or get_overview and retry later."},
    {"ai_error", ai_hint},
    {"ai_not_configured", ai_hint},
    {"conflict", "The item already exists or conflicts with current state. Re-read state before retrying."},
    {"not_found", "The id does not exist. Re-read ids with get_overview / get_project_board."},
    {"cancelled", "The work was stopped."},
    {"unsupported", "This operation is not supported for this store / format."},
    {"rate_limited",
     "The store is throttling requests. Wait (wait_for_jobs or a few minutes) and retry; do not hammer."},
    {"unauthorized", "Bridge authentication failed. Ask the owner to restart Vorlaquin."},
    {"disconnected",
     "The app closed the connection; the request may or may not have been applied. Re-read state with "
     "get_overview before retrying."},
    {"console_error",
     "The developer console rejected the request. Check credentials with test_console or ask the owner "
     "to replace the key."},
    {"invalid_input", "Fix the arguments and retry."},
    {"app_unavailable", "Ask the owner to open Vorlaquin (or finish any window it shows), then retry."},
    {"console_not_connected",
     "No developer console account is connected for this store. Use connect_console (or ask the owner "
     "to connect it in the app)."},
}};

constexpr std::string_view add_package_hint =
    "A Play Console account is connected but does not include this app's package. Call connect_console "
    "with store google, accountId and packageNames from error.details (no key needed).";
constexpr std::string_view version_hint =
    "This Vorlaquin version does not support the operation; ask the owner to update the app.";
constexpr std::string_view default_hint = "See the message for details.";

}  // namespace

std::optional<ApiError> read_api_error(const json& value) {
    ApiError out;
    if (value.is_object()) {
        if (!read_members(member(value, "code"), member(value, "message"), member(value, "action"),
                          member(value, "details"), out)) {
            return std::nullopt;
        }
        return out;
    }
    if (value.is_array()) {
        const auto n = value.size();
        if (n < 2 || n > 4) return std::nullopt;
        if (!read_members(&value[0], &value[1], n > 2 ? &value[2] : nullptr, n > 3 ? &value[3] : nullptr,
                          out)) {
            return std::nullopt;
        }
        return out;
    }
    return std::nullopt;
}

std::string BridgeError::display() const {
    switch (kind) {
        case Kind::unavailable: return "Vorlaquin is not reachable: " + text;
        case Kind::disconnected: return "lost the connection to Vorlaquin";
        case Kind::timeout:
            return "Vorlaquin did not answer \"" + text + "\" within " + std::to_string(seconds) + "s";
        case Kind::app: return api.code + ": " + api.message;
        case Kind::ipc: return "ipc error " + std::to_string(code) + ": " + text;
        case Kind::invalid_input: return "invalid input: " + text;
        case Kind::internal: return "internal error: " + text;
    }
    return text;
}

json tool_error_result(const BridgeError& error) {
    using Kind = BridgeError::Kind;
    std::string code;
    std::string message;
    switch (error.kind) {
        case Kind::unavailable: code = "app_unavailable", message = error.text; break;
        case Kind::disconnected: code = "disconnected", message = error.display(); break;
        case Kind::timeout: code = "timeout", message = error.display(); break;
        case Kind::app: code = error.api.code, message = error.api.message; break;
        case Kind::ipc: {
            // The absolute value without overflowing on the smallest code.
            const auto magnitude = error.code < 0 ? 0 - static_cast<std::uint64_t>(error.code)
                                                  : static_cast<std::uint64_t>(error.code);
            code = "ipc_" + std::to_string(magnitude);
            message = error.text;
            break;
        }
        case Kind::invalid_input: code = "invalid_input", message = error.text; break;
        case Kind::internal: code = "internal", message = error.text; break;
    }
    json body = json::object();
    body["code"] = code;
    body["message"] = message;
    if (error.kind == Kind::app) {
        if (error.api.action) body["action"] = *error.api.action;
        if (error.api.details) body["details"] = *error.api.details;
    }
    std::string_view hint = default_hint;
    bool chosen = false;
    if (error.kind == Kind::app && error.api.action == "add_package") {
        hint = add_package_hint;
        chosen = true;
    }
    for (const auto& [row_code, row_hint] : hints) {
        if (chosen) break;
        if (row_code == code) {
            hint = row_hint;
            chosen = true;
        }
    }
    if (!chosen && error.kind == Kind::ipc && error.code == -32601) hint = version_hint;
    return json{{"error", std::move(body)}, {"hint", hint}};
}

}  // namespace vorlaquin::mcp
