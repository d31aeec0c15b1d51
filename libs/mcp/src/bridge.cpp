#include "vorlaquin/mcp/bridge.hpp"

#include <future>

namespace vorlaquin::mcp {

using nlohmann::json;

AppBridge::AppBridge(BridgeConfig config, Launcher launcher)
    : config_(std::move(config)), launcher_(std::move(launcher)) {}

CallResult AppBridge::request(std::string_view method, json params, std::chrono::nanoseconds timeout) {
    std::shared_ptr<AppConnection> connection;
    {
        std::lock_guard lock(slot_lock_);
        if (slot_ && !slot_->is_closed()) {
            connection = slot_;
        } else {
            auto opened = connect_or_launch(config_, launcher_);
            if (!opened) return unexpected(std::move(opened.error()));
            slot_ = *opened;
            connection = slot_;
        }
    }
    return connection->call(method, std::move(params), timeout);
}

Result<std::shared_ptr<AppConnection>, BridgeError> AppBridge::open_private_connection() const {
    return connect_or_launch(config_, launcher_);
}

CallResult bridge_request(AppBridge& bridge, std::string_view method, json params,
                          std::chrono::nanoseconds timeout) {
    return bridge.request(method, std::move(params), timeout);
}

std::pair<CallResult, CallResult> bridge_join(AppBridge& bridge, BridgeCall first, BridgeCall second,
                                              std::chrono::nanoseconds timeout) {
    auto later = std::async(std::launch::async, [&bridge, &second, timeout] {
        return bridge.request(second.method, std::move(second.params), timeout);
    });
    CallResult first_result = bridge.request(first.method, std::move(first.params), timeout);
    return {std::move(first_result), later.get()};
}

CallResult dispatch_action(AppBridge& bridge, json action) {
    json params = json::object();
    params["action"] = std::move(action);
    return bridge.request("dispatch", std::move(params), bridge.config().call_timeout);
}

}  // namespace vorlaquin::mcp
