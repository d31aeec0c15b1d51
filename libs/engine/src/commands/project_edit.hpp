// Services of the project and folder commands that change what is already stored
// (`project.update` ... `folder.remove`, whose handlers projects.hpp declares). Each database step
// takes the engine's database lock for itself only, so other commands and jobs may run between the
// steps of one command.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/engine/commands/projects.hpp"

namespace vorlaquin::engine {

// Queues a re-import of the project's app: `refresh_listing` when it has keywords, else its
// `setup_project`. Gives the project id.
ApiResult<std::int64_t> queue_project_resync(Engine& engine, std::string_view project_id);

// The entries of `next` that `current` lacks, in the order of `next`.
std::vector<std::string> markets_added(const std::vector<std::string>& next,
                                       const std::vector<std::string>& current);

}  // namespace vorlaquin::engine
