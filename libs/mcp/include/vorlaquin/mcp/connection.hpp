// One open connection to the desktop app's local socket: JSON-RPC lines in both directions, many
// calls in flight at once matched by request id, and the app's event notifications relayed to
// local subscribers.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "vorlaquin/base/result.hpp"
#include "vorlaquin/mcp/errors.hpp"

namespace vorlaquin::mcp {

struct AppEvent {
    std::string channel;
    nlohmann::json payload;
};

struct EventHub;

// One subscriber of a connection's events; it sees every event relayed after it subscribed.
class EventReceiver {
public:
    enum class Status { event, lagged, closed, timed_out };
    struct Received {
        Status status;
        AppEvent event;            // Status::event
        std::uint64_t missed = 0;  // Status::lagged
    };
    explicit EventReceiver(std::shared_ptr<EventHub> hub);
    ~EventReceiver();
    EventReceiver(const EventReceiver&) = delete;
    EventReceiver& operator=(const EventReceiver&) = delete;

    // Waits for the next event until the deadline.
    Received receive(std::chrono::steady_clock::time_point deadline);

private:
    std::shared_ptr<EventHub> hub_;
    std::uint64_t cursor_;
};

using CallResult = Result<nlohmann::json, BridgeError>;

class AppConnection {
public:
    // Takes ownership of a connected stream socket and starts the writer, then the reader.
    static std::shared_ptr<AppConnection> start(int fd);
    ~AppConnection();
    AppConnection(const AppConnection&) = delete;
    AppConnection& operator=(const AppConnection&) = delete;

    // Sends one request and waits for its reply until the time-out. The value is the reply's
    // "result" (null when it has none); errors are Disconnected, Timeout, App or Ipc.
    CallResult call(std::string_view method, nlohmann::json params, std::chrono::nanoseconds timeout);

    std::unique_ptr<EventReceiver> subscribe_events();
    bool is_closed() const;

    struct Shared;

private:
    explicit AppConnection(std::shared_ptr<Shared> shared);
    std::shared_ptr<Shared> shared_;
};

}  // namespace vorlaquin::mcp
