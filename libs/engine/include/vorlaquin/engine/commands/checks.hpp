// The check, search-term and popularity commands (check.run, search_terms.refresh, popularity.fetch).
#pragma once

#include "vorlaquin/engine/commands/handler.hpp"

namespace vorlaquin::engine {

// Handles one command of this group; any other command is a wrong_handler_error.
HandlerResult handle_check_command(Engine& engine, Action action);

}  // namespace vorlaquin::engine
