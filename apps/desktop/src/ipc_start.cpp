#include "ipc_start.hpp"

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/ipc/listen.hpp"
#include "vorlaquin/engine/mcp_http/control.hpp"
#include "vorlaquin/engine/runtime.hpp"

namespace vorlaquin::desktop {
namespace {

constexpr std::string_view ipc_start_target = "vorlaquin_desktop_lib";

}  // namespace

void run_ipc_start(const std::shared_ptr<AppState>& state, engine::Runtime& runtime) {
    if (!state || !state->backend() || !state->backend()->engine) return;
    auto server = engine::ipc::start_ipc_server(state->backend()->engine, runtime);
    if (!server) {
        log_event(LogLevel::error, ipc_start_target, "MCP bridge server not started",
                  {{"error", server.error().message}});
        return;
    }
    log_event(LogLevel::info, ipc_start_target, "MCP bridge server listening",
              {{"endpoint", server->endpoint}});
    state->store_ipc_listener(
        {server->endpoint, server->token_path.string(), std::move(server->shutdown)});
    // MCP over HTTP is applied once, now that its tools can reach the app; a failure is logged
    // and shown by its status.
    (void)engine::apply_mcp_http(*state->backend()->engine);
}

void EngineIpcStarter::start(const std::shared_ptr<AppState>& state) {
    engine::Runtime& runtime = runtime_;
    runtime_.spawn_thread([state, &runtime](std::stop_token) { run_ipc_start(state, runtime); });
}

}  // namespace vorlaquin::desktop
