// The project and folder commands (project.add ... folder.remove), one handler per command.
#pragma once

#include "vorlaquin/engine/commands/handler.hpp"
#include "vorlaquin/engine/wire/project_commands.hpp"

namespace vorlaquin::engine {

HandlerResult run_command(Engine& engine, const ProjectAdd& command);
HandlerResult run_command(Engine& engine, const ProjectLink& command);
HandlerResult run_command(Engine& engine, const ProjectAddAll& command);
HandlerResult run_command(Engine& engine, const ProjectBrainstorm& command);
HandlerResult run_command(Engine& engine, const ProjectUpdate& command);
HandlerResult run_command(Engine& engine, const ProjectMarkets& command);
HandlerResult run_command(Engine& engine, const ProjectMove& command);
HandlerResult run_command(Engine& engine, const ProjectRemove& command);
HandlerResult run_command(Engine& engine, const ProjectResync& command);
HandlerResult run_command(Engine& engine, const ProjectPair& command);
HandlerResult run_command(Engine& engine, const ProjectUnpair& command);
HandlerResult run_command(Engine& engine, const ProjectPairDismiss& command);
HandlerResult run_command(Engine& engine, const FolderCreate& command);
HandlerResult run_command(Engine& engine, const FolderRename& command);
HandlerResult run_command(Engine& engine, const FolderRemove& command);

}  // namespace vorlaquin::engine
