// The keyword and term commands (keyword.add ... term.set), one handler per command.
#pragma once

#include "vorlaquin/engine/commands/handler.hpp"
#include "vorlaquin/engine/wire/project_commands.hpp"

namespace vorlaquin::engine {

HandlerResult run_command(Engine& engine, const KeywordAdd& command);
HandlerResult run_command(Engine& engine, const KeywordUpdate& command);
HandlerResult run_command(Engine& engine, const KeywordHide& command);
HandlerResult run_command(Engine& engine, const KeywordRemove& command);
HandlerResult run_command(Engine& engine, const KeywordAvoid& command);
HandlerResult run_command(Engine& engine, const KeywordLocalize& command);
HandlerResult run_command(Engine& engine, const KeywordsSuggest& command);
HandlerResult run_command(Engine& engine, const TermSet& command);

}  // namespace vorlaquin::engine
