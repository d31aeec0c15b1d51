// MCP over HTTP, the engine's side: `apply_mcp_http` stops the running endpoint and starts it again
// as `mcp-http.json` says (repairing a malformed token, choosing the fixed port, else the last
// port, else any free one), `current_mcp_http_status` describes it for the window, and the actions
// `mcp.http.set` and `mcp.http.rotate` change the settings and apply them.
//
// The listener itself lives in the MCP library, which the engine does not depend on: the program
// installs a `McpHttpStarter` that binds loopback ports and starts listener runs, each with a fresh
// MCP server object whose app bridge reaches this engine through `mcp.sock`. Without a starter an
// enabled endpoint fails to start with "MCP over HTTP is not part of this program".
//
// One lock serialises the applies: each holds it from start to end, including the wait for the
// old run's connections, so applies never overlap and the status sees an apply's outcome.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/result.hpp"
#include "vorlaquin/engine/api_error.hpp"

namespace vorlaquin::engine {

class Engine;
struct McpHttpSet;
struct McpHttpRotate;

// What the in-app MCP server's app bridge is given: this engine's socket and token file, no
// launching (the app is already running).
struct BridgeSettings {
    std::filesystem::path data_dir;
    std::string endpoint;
    std::filesystem::path token_path;
    std::optional<std::filesystem::path> app_path;
    std::optional<std::string> home;
    std::chrono::milliseconds launch_wait{5'000};
    std::chrono::milliseconds call_timeout{90'000};
    bool launch = false;
};

BridgeSettings app_bridge_settings(const Engine& engine);

struct HttpServerLimits {
    std::size_t max_connections = 16;
    std::size_t max_body_bytes = 4'194'304;
    std::chrono::milliseconds header_read_timeout{10'000};
};

// A TCP listener bound on 127.0.0.1, not yet served.
class BoundListener {
  public:
    virtual ~BoundListener() = default;
    virtual std::uint16_t port() const = 0;
};

// A running listener. `stop` closes it, cuts its connections and returns once they have ended;
// destroying the handle without `stop` does the same. `signal_stop` closes and cuts without
// waiting.
class HttpServerHandle {
  public:
    virtual ~HttpServerHandle() = default;
    virtual std::uint16_t port() const = 0;
    virtual void stop() = 0;
    virtual void signal_stop() = 0;
};

class McpHttpStarter {
  public:
    virtual ~McpHttpStarter() = default;
    // Port 0 lets the system choose. The failure is the operating system's error text.
    virtual Result<std::unique_ptr<BoundListener>, std::string> bind_loopback(std::uint16_t port) = 0;
    // Serves the listener with a new MCP server object made from `bridge`.
    virtual Result<std::unique_ptr<HttpServerHandle>, std::string> start(
        std::unique_ptr<BoundListener> listener, const BridgeSettings& bridge, std::string token,
        const HttpServerLimits& limits) = 0;
};

// The engine's MCP-over-HTTP state: the running server and the last start failure.
struct McpHttpRuntime {
    // Declared first, so a server still held is stopped while its starter is there.
    std::shared_ptr<McpHttpStarter> starter;
    HttpServerLimits limits;
    std::mutex lock;  // held by each apply from start to end
    std::unique_ptr<HttpServerHandle> server;
    std::optional<std::string> last_error;
};

// Installs the program's starter (and, for tests, other limits) before the first apply.
void install_mcp_http_starter(Engine& engine, std::shared_ptr<McpHttpStarter> starter,
                              HttpServerLimits limits = {});

ApiStatus apply_mcp_http(Engine& engine);

// The exit path: signals a running endpoint to stop without waiting, neither for an apply in
// progress (then nothing is done) nor for the endpoint's connections to end.
void stop_mcp_http(Engine& engine);

struct McpHttpStatus {
    bool enabled = false;
    bool running = false;
    std::optional<std::uint16_t> port;
    std::optional<std::uint16_t> fixed_port;
    std::optional<std::string> url;
    std::optional<std::string> token;
    std::optional<std::string> error;
};

McpHttpStatus current_mcp_http_status(Engine& engine);

// {"enabled","running","port","fixedPort","url","token","error"} in that order, nulls kept.
nlohmann::ordered_json mcp_http_status_json(const McpHttpStatus& status);

// The actions: save the changed settings, then apply them; the apply's outcome is theirs.
ApiStatus run_mcp_http_set(Engine& engine, const McpHttpSet& command);
ApiStatus run_mcp_http_rotate(Engine& engine, const McpHttpRotate& command);

}  // namespace vorlaquin::engine
