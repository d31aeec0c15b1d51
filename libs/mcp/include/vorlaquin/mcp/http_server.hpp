// MCP over HTTP: a listener on the IPv4 loopback address that serves POST /mcp with a bearer token
// and hands each JSON-RPC message (or each element of a batch, in order) to one shared message
// handler, normally `handle_message` of an MCP server object whose app bridge reaches the desktop
// app through its socket. Nothing is kept between requests: no sessions, no server stream.
//
// Each accepted connection is served on a thread of its own (HTTP/1.1, persistent), at most
// `max_connections` at once; further clients wait in the system's queue of pending connections.
// A connection waiting for a request head longer than `header_read_timeout` is closed without a
// response. Stopping closes the listener, cuts every connection at once (a request in progress
// gets no response) and waits until each connection's thread has ended.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/result.hpp"

namespace vorlaquin::mcp {

class AppBridge;

// Gives the reply to one JSON-RPC message, or none (a notification, a client's response). May be
// called by several connections at once.
using MessageHandler = std::function<std::optional<nlohmann::json>(const nlohmann::json&)>;

// `handle_message` of an MCP server object over `bridge`.
MessageHandler mcp_message_handler(std::shared_ptr<AppBridge> bridge);

struct HttpServerLimits {
    std::size_t max_connections = 16;  // 0 counts as 1
    std::size_t max_body_bytes = 4'194'304;
    std::chrono::milliseconds header_read_timeout{10'000};
};

// A listening TCP socket, closed with the object.
class LoopbackListener {
  public:
    LoopbackListener() = default;
    explicit LoopbackListener(int fd);
    LoopbackListener(LoopbackListener&& other) noexcept;
    LoopbackListener& operator=(LoopbackListener&& other) noexcept;
    ~LoopbackListener();

    int fd() const { return fd_; }
    // The bound port (the system's choice when 0 was bound); 0 when it cannot be read.
    std::uint16_t port() const;
    int release();

  private:
    int fd_ = -1;
};

// Binds 127.0.0.1:`port` (0: any free port) with address reuse and listens. The failure is the
// operating system's error text.
Result<LoopbackListener, std::string> bind_loopback(std::uint16_t port);

class HttpServer {
  public:
    struct Run;
    explicit HttpServer(std::shared_ptr<Run> run);
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;
    ~HttpServer();  // stops and waits

    std::uint16_t port() const;
    // Closes the listener and cuts the connections; returns once every connection has ended.
    void stop();
    // The same without waiting.
    void signal_stop();

  private:
    std::shared_ptr<Run> run_;
};

// Serves `listener` until stopped. Refuses a listener whose address is not loopback (127.x.x.x
// or ::1) with "MCP over HTTP only listens on loopback"; the listener is closed on any failure.
Result<std::unique_ptr<HttpServer>, std::string> start_http_server(LoopbackListener listener,
                                                                   MessageHandler handler,
                                                                   std::string token,
                                                                   HttpServerLimits limits);

}  // namespace vorlaquin::mcp
