// The project and folder commands (project.add ... folder.remove).
#pragma once

#include "vorlaquin/engine/commands/handler.hpp"

namespace vorlaquin::engine {

// Handles one command of this group; any other command is a wrong_handler_error.
HandlerResult handle_project_command(Engine& engine, Action action);

}  // namespace vorlaquin::engine
