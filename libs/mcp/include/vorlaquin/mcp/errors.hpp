// The error of every request to the desktop app and of every tool, and the object a failed tool
// call shows the agent: the error's code, message, action and details plus a hint on what to do.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace vorlaquin::mcp {

// The app's error as the bridge reads it: the action is free text, the details any JSON value.
struct ApiError {
    std::string code;
    std::string message;
    std::optional<std::string> action;
    std::optional<nlohmann::json> details;
};

// The "data" of an app error reply: an object, or an array of two to four elements in the order
// code, message, action, details. None when the value has another shape.
std::optional<ApiError> read_api_error(const nlohmann::json& value);

struct BridgeError {
    enum class Kind { unavailable, disconnected, timeout, app, ipc, invalid_input, internal };
    Kind kind = Kind::internal;
    std::string text;  // reason, method name or message, by kind
    std::uint64_t seconds = 0;  // timeout
    std::int64_t code = 0;      // ipc
    ApiError api;               // app

    static BridgeError unavailable(std::string reason) { return {Kind::unavailable, std::move(reason)}; }
    static BridgeError disconnected() { return {Kind::disconnected, {}}; }
    static BridgeError timeout(std::string method, std::uint64_t seconds) {
        return {Kind::timeout, std::move(method), seconds};
    }
    static BridgeError app(ApiError error) { return {Kind::app, {}, 0, 0, std::move(error)}; }
    static BridgeError ipc(std::int64_t code, std::string message) {
        return {Kind::ipc, std::move(message), 0, code};
    }
    static BridgeError invalid_input(std::string message) { return {Kind::invalid_input, std::move(message)}; }
    static BridgeError internal(std::string message) { return {Kind::internal, std::move(message)}; }

    // The display text, such as "lost the connection to Vorlaquin".
    std::string display() const;
};

// {"error": {"action"?, "code", "details"?, "message"}, "hint"}.
nlohmann::json tool_error_result(const BridgeError& error);

}  // namespace vorlaquin::mcp
