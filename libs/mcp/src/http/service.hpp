// The request service of MCP over HTTP and the connection task that runs it: admission (loopback
// Host, no Origin, /mcp, bearer token, POST, JSON, protocol version, announced length), the body
// read within its budget, then the hand-off of the JSON-RPC payload to the shared handler.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "vorlaquin/mcp/http_server.hpp"

namespace vorlaquin::mcp::http {

// Shared read-only by the connections of one listener run.
struct McpHttpState {
    std::uint16_t port = 0;
    std::string token;
    MessageHandler server;
    std::size_t max_body_bytes = 4'194'304;
};

// Serves the accepted socket (owned from here on) on the calling thread until the connection ends.
// `stopping` tells an end caused by the listener's stop from one worth a debug line.
void serve_mcp_connection(int fd, std::shared_ptr<const McpHttpState> state,
                          std::chrono::milliseconds header_read_timeout,
                          const std::atomic<bool>& stopping);

}  // namespace vorlaquin::mcp::http
