// The contract between the command dispatcher and its handler groups.
//
// A handler takes the engine and the whole command of its group and gives either an ApiError or
// success with an optional list of the project ids it changed: a present list (even an empty one)
// is announced as one `state://changed`, an absent list announces nothing. Handlers are plain
// synchronous code; callers run commands on the blocking pool, so a handler may wait (for the
// owner's confirmation, a console request) as long as it honours its stop token where it waits.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/wire/action.hpp"

namespace vorlaquin::engine {

class Engine;

// Where a command comes from; fixed by the road it took, never by its data.
enum class CommandOrigin : std::uint8_t { app, agent };

using ChangedProjects = std::optional<std::vector<std::int64_t>>;
using HandlerResult = ApiResult<ChangedProjects>;

// Success that announces exactly these projects.
inline HandlerResult changed(std::vector<std::int64_t> project_ids) {
    return ChangedProjects(std::move(project_ids));
}
// Success that announces nothing.
inline HandlerResult unchanged() { return ChangedProjects(); }

// The answer of a handler group handed a command of another group: `internal`
// "<wire name> reached the wrong dispatch handler".
inline ApiError wrong_handler_error(const Action& action) {
    std::string message(action_wire_name(action));
    message += " reached the wrong dispatch handler";
    return internal_error(std::move(message));
}

}  // namespace vorlaquin::engine
