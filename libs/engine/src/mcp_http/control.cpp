#include "vorlaquin/engine/mcp_http/control.hpp"

#include <nlohmann/json.hpp>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/ipc/listen.hpp"
#include "vorlaquin/engine/mcp_http/settings.hpp"
#include "vorlaquin/engine/wire/store_commands.hpp"

namespace vorlaquin::engine {
namespace {

constexpr std::string_view kControlTarget = "engine::mcp_http";
constexpr std::uint16_t kLowestHttpPort = 1024;

std::string endpoint_url(std::uint16_t port) {
    return "http://127.0.0.1:" + std::to_string(port) + "/mcp";
}

// The failure path of an apply: logged, remembered for the status, returned.
ApiStatus apply_failed(McpHttpRuntime& runtime, ApiError error) {
    log_event(LogLevel::warn, kControlTarget, "MCP over HTTP not started",
              {{"error", error.message}});
    runtime.last_error = error.message;
    return unexpected(std::move(error));
}

ApiStatus apply_locked(Engine& engine, McpHttpRuntime& runtime) {
    if (auto old = std::move(runtime.server)) old->stop();
    runtime.last_error.reset();

    HttpConfig config;
    {
        std::lock_guard settings(mcp_http_settings_lock());
        config = load_mcp_http_config(engine.data_dir);
        if (!config.enabled) return {};
        if (!is_valid_http_token(config.token)) {
            auto token = new_mcp_http_token();
            if (!token) return apply_failed(runtime, token.error());
            config.token = std::move(*token);
            if (auto saved = save_mcp_http_config(engine.data_dir, config); !saved) {
                return apply_failed(runtime, saved.error());
            }
        }
    }
    if (!runtime.starter) {
        return apply_failed(runtime, api_error(codes::internal,
                                               "MCP over HTTP is not part of this program"));
    }

    McpHttpStarter& starter = *runtime.starter;
    std::unique_ptr<BoundListener> listener;
    if (config.port) {
        auto bound = starter.bind_loopback(*config.port);
        if (!bound) {
            return apply_failed(runtime,
                                api_error(codes::conflict,
                                          "Port " + std::to_string(*config.port) +
                                              " is not available (" + bound.error() +
                                              "). Choose another port or use Automatic."));
        }
        listener = std::move(*bound);
    } else {
        if (config.last_port) {
            if (auto bound = starter.bind_loopback(*config.last_port)) listener = std::move(*bound);
        }
        if (!listener) {
            auto bound = starter.bind_loopback(0);
            if (!bound) {
                return apply_failed(runtime, api_error(codes::internal, "cannot open a local port: " +
                                                                            bound.error()));
            }
            listener = std::move(*bound);
        }
    }
    const std::uint16_t port = listener->port();

    auto started = starter.start(std::move(listener), app_bridge_settings(engine), config.token,
                                 runtime.limits);
    if (!started) {
        return apply_failed(runtime, api_error(codes::internal,
                                               "cannot start MCP over HTTP: " + started.error()));
    }
    if (!config.port && config.last_port != port) {
        std::lock_guard settings(mcp_http_settings_lock());
        // Reloaded, so that a change saved meanwhile keeps everything but the remembered port.
        HttpConfig latest = load_mcp_http_config(engine.data_dir);
        latest.last_port = port;
        if (auto saved = save_mcp_http_config(engine.data_dir, latest); !saved) {
            (*started)->stop();
            return unexpected(saved.error());
        }
    }
    log_event(LogLevel::info, kControlTarget, "MCP over HTTP listening on 127.0.0.1",
              {{"port", std::to_string(port)}});
    runtime.server = std::move(*started);
    return {};
}

}  // namespace

std::shared_ptr<McpHttpRuntime> new_mcp_http_runtime() {
    return std::make_shared<McpHttpRuntime>();
}

BridgeSettings app_bridge_settings(const Engine& engine) {
    BridgeSettings settings;
    settings.data_dir = engine.data_dir;
    settings.endpoint = ipc::ipc_endpoint_path(engine.data_dir);
    settings.token_path = engine.data_dir / ipc::kTokenFileName;
    settings.home = engine.home_dir;
    return settings;
}

void install_mcp_http_starter(Engine& engine, std::shared_ptr<McpHttpStarter> starter,
                              HttpServerLimits limits) {
    std::lock_guard guard(engine.mcp_http->lock);
    engine.mcp_http->starter = std::move(starter);
    engine.mcp_http->limits = limits;
}

ApiStatus apply_mcp_http(Engine& engine) {
    McpHttpRuntime& runtime = *engine.mcp_http;
    std::lock_guard guard(runtime.lock);
    return apply_locked(engine, runtime);
}

void stop_mcp_http(Engine& engine) {
    McpHttpRuntime& runtime = *engine.mcp_http;
    std::unique_lock guard(runtime.lock, std::try_to_lock);
    if (!guard.owns_lock()) return;
    if (runtime.server) runtime.server->signal_stop();
}

McpHttpStatus current_mcp_http_status(Engine& engine) {
    const HttpConfig config = [&] {
        std::lock_guard settings(mcp_http_settings_lock());
        return load_mcp_http_config(engine.data_dir);
    }();
    McpHttpStatus status;
    status.enabled = config.enabled;
    status.fixed_port = config.port;
    {
        McpHttpRuntime& runtime = *engine.mcp_http;
        std::lock_guard guard(runtime.lock);
        if (runtime.server) {
            status.running = true;
            status.port = runtime.server->port();
            status.url = endpoint_url(*status.port);
        }
        if (config.enabled) status.error = runtime.last_error;
    }
    if (config.enabled && is_valid_http_token(config.token)) status.token = config.token;
    return status;
}

nlohmann::ordered_json mcp_http_status_json(const McpHttpStatus& status) {
    auto optional = [](const auto& value) -> nlohmann::ordered_json {
        if (!value) return nullptr;
        return *value;
    };
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["enabled"] = status.enabled;
    out["running"] = status.running;
    out["port"] = optional(status.port);
    out["fixedPort"] = optional(status.fixed_port);
    out["url"] = optional(status.url);
    out["token"] = optional(status.token);
    out["error"] = optional(status.error);
    return out;
}

ApiStatus run_mcp_http_set(Engine& engine, const McpHttpSet& command) {
    if (command.port && *command.port < kLowestHttpPort) {
        return unexpected(api_error_invalid_input("Choose a port from " +
                                                  std::to_string(kLowestHttpPort) + " to 65535."));
    }
    {
        std::lock_guard settings(mcp_http_settings_lock());
        HttpConfig config = load_mcp_http_config(engine.data_dir);
        config.enabled = command.enabled;
        config.port = command.port;
        if (config.enabled && !is_valid_http_token(config.token)) {
            config.token = VQ_TRY(new_mcp_http_token());
        }
        VQ_TRY(save_mcp_http_config(engine.data_dir, config));
    }
    return apply_mcp_http(engine);
}

ApiStatus run_mcp_http_rotate(Engine& engine, const McpHttpRotate&) {
    {
        std::lock_guard settings(mcp_http_settings_lock());
        HttpConfig config = load_mcp_http_config(engine.data_dir);
        config.token = VQ_TRY(new_mcp_http_token());
        VQ_TRY(save_mcp_http_config(engine.data_dir, config));
    }
    return apply_mcp_http(engine);
}

}  // namespace vorlaquin::engine
