// The one handle every tool call shares to reach the desktop app: a single connection, opened
// (and the app launched) by the first request that needs it and replaced once it has closed.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "vorlaquin/mcp/connect.hpp"

namespace vorlaquin::mcp {

class AppBridge {
public:
    explicit AppBridge(BridgeConfig config, Launcher launcher = launch_app);

    const BridgeConfig& config() const { return config_; }

    // Sends one IPC method. The time-out covers the call only, not the wait for the connection
    // slot or the connect (and launch) before it. Nothing is retried.
    CallResult request(std::string_view method, nlohmann::json params, std::chrono::nanoseconds timeout);

    // A connection of the caller's own, outside the shared slot (the job wait subscribes on it).
    Result<std::shared_ptr<AppConnection>, BridgeError> open_private_connection() const;

private:
    BridgeConfig config_;
    Launcher launcher_;
    std::mutex slot_lock_;  // held while a request looks at or fills the slot, connect included
    std::shared_ptr<AppConnection> slot_;
};

// `bridge.request` with the given time-out.
CallResult bridge_request(AppBridge& bridge, std::string_view method, nlohmann::json params,
                          std::chrono::nanoseconds timeout);

// One request of a join: an IPC method and its params.
struct BridgeCall {
    std::string method;
    nlohmann::json params;
};

// Joined requests: both are sent at once over the one shared connection, each with `timeout`, and
// both run to their end whatever the other's outcome; the results come back in the order given.
std::pair<CallResult, CallResult> bridge_join(AppBridge& bridge, BridgeCall first, BridgeCall second,
                                              std::chrono::nanoseconds timeout);

// The method "dispatch" with params {"action": action} and the configured call time-out.
CallResult dispatch_action(AppBridge& bridge, nlohmann::json action);

}  // namespace vorlaquin::mcp
