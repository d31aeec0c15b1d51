// The command entry: every command that reaches the engine from outside comes through here.
//
// `run_action` gates an agent's command, sends the five host commands to `dispatch_system`, and
// hands every other command to the dispatcher after installing the current data bundle's
// generic-word list. Its result is the dispatcher's, unchanged.
//
// The roads in fix the origin themselves; nothing in a command's data can choose it:
//   - the window's UI command `dispatch` (`window_dispatch`): origin App;
//   - the IPC method `dispatch` (`ipc_dispatch`): origin Agent;
//   - an IPC method named by a wire name, such as `folder.create` (`ipc_action_method`): origin
//     Agent; the method name wins over any `type` in the params.
// A command that does not read fails with `invalid_input`, its message prefixed the road's way,
// and nothing runs. The entry writes, publishes and logs nothing itself.
//
// Synchronous and stateless; callers run it on the blocking pool, many at once if they like.
#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/engine/commands/handler.hpp"
#include "vorlaquin/engine/wire/action.hpp"

namespace vorlaquin::engine {

ApiStatus run_action(Engine& engine, const Action& action, CommandOrigin origin);

// The window's `dispatch`: `action` is its argument, JSON null when absent ("\"action\" is
// required"). The reader alone is there for the desktop, which carries out `mcp.install` and
// `mcp.uninstall` itself before handing the rest to `run_action` with origin App.
ApiResult<Action> read_window_action(const nlohmann::json& action);
ApiStatus window_dispatch(Engine& engine, const nlohmann::json& action);

// The IPC method `dispatch`: the command is the params' member `action` (JSON null when the params
// are not an object or lack it).
ApiResult<Action> read_ipc_dispatch_action(const nlohmann::json& params);
ApiStatus ipc_dispatch(Engine& engine, const nlohmann::json& params);

// An IPC method named by a wire name: the params (null or an object, null counting as empty) are
// the payload, and `method` is the command's `type`.
ApiResult<Action> action_from_params(std::string_view method, const nlohmann::json& params);
ApiStatus ipc_action_method(Engine& engine, std::string_view method, const nlohmann::json& params);

}  // namespace vorlaquin::engine
