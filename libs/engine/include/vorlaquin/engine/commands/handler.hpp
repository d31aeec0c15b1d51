// The contract between the command dispatcher and its handler groups.
//
// A handler is one `run_command(Engine&, const Payload&)` overload per command, declared in its
// group's header (projects.hpp, keywords.hpp ...). It takes its own payload type, never the whole
// `Action`: only the dispatcher routes by alternative, so the 119-way variant is visited in one
// place. A handler gives either an ApiError or success with an optional list of the project ids
// it changed: a present list (even an empty one) is announced as one `state://changed`, an absent
// list announces nothing. Handlers are plain
// synchronous code; callers run commands on the blocking pool, so a handler may wait (for the
// owner's confirmation, a console request) as long as it honours its stop token where it waits.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "vorlaquin/engine/api_error.hpp"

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
inline HandlerResult unchanged() {
    return ChangedProjects();
}

}  // namespace vorlaquin::engine
