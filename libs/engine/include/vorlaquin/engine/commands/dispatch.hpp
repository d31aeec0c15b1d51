// The command dispatcher: the one place where a command becomes work.
//
// `dispatch_action` gates an agent's command again, routes the command by its kind to the handler
// group that owns it, and announces the projects the handler changed: one `state://changed` for a
// present list (an empty list as `projectIds` null), nothing for an absent list or an error. Errors
// come back unchanged from the step that made them; nothing is rolled back.
//
// Synchronous: a command may wait for the owner's confirmation (bounded, and ended by the engine's
// shutdown) or for a console request, so callers run it on the blocking pool. It never waits for
// the jobs it queues. It takes no lock of its own; concurrent commands are routed independently.
#pragma once

#include "vorlaquin/engine/commands/handler.hpp"
#include "vorlaquin/engine/wire/action.hpp"

namespace vorlaquin::engine {

ApiStatus dispatch_action(Engine& engine, const Action& action, CommandOrigin origin);

// `internal` "{wire name} reached the wrong dispatch handler": a command routed to a handler group
// that does not own it.
ApiError wrong_handler_error(ActionKind kind);

// The five commands whose work lies with the host or the MCP-over-HTTP settings (see
// `is_host_system_command`), routed without the gate and without an announcement. Any other
// command is an `internal` error.
ApiStatus dispatch_system(Engine& engine, const Action& action);

}  // namespace vorlaquin::engine
