// The keyword and term commands (keyword.add ... term.set).
#pragma once

#include "vorlaquin/engine/commands/handler.hpp"

namespace vorlaquin::engine {

// Handles one command of this group; any other command is a wrong_handler_error.
HandlerResult handle_keyword_command(Engine& engine, Action action);

}  // namespace vorlaquin::engine
