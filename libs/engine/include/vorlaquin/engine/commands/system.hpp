// The system commands: the jobs, settings, AI, alerts and MCP-client commands
// (`dispatch_system_action`), and the five commands whose work lies with the host or the
// MCP-over-HTTP settings (`dispatch_system`): `mcp.http.set`, `mcp.http.rotate`,
// `updates.check`, `updates.install`, `feedback.send`.
//
// Both behave the same for every origin; the agent gate has run before them. Commands whose
// handling is not built yet answer `unsupported` "<wire name> is not available yet". Synchronous:
// host operations block the calling thread.
#pragma once

#include "vorlaquin/engine/commands/handler.hpp"

namespace vorlaquin::engine {

// `job.stop`, `job.resume`, `jobs.clear`, `settings.save`, `ai.*`, `alerts.*`,
// `listing_changes.read`, `mcp.install`, `mcp.uninstall`. Success announces no particular project
// (an empty list), so every view reloads. Any other command is a wrong_handler_error.
HandlerResult dispatch_system_action(Engine& engine, Action action);

// Whether the command goes to `dispatch_system` rather than through the dispatcher.
bool is_host_system_command(ActionKind kind);

// The five host commands. `updates.check` asks the host and publishes the status it gives
// ("updates://changed"); `updates.install` asks the host to install; a host error is returned
// unchanged. Any other command is a wrong_handler_error.
ApiStatus dispatch_system(Engine& engine, Action action);

// `unsupported` "<wire name> is not available yet": the answer of a command whose handling is
// not built yet.
ApiError not_available_yet(const Action& action);

}  // namespace vorlaquin::engine
