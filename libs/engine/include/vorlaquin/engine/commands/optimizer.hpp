// The listing optimizer's commands. Five start AI work and are checked and queued as manual jobs
// (`optimizer.start`, `.more`, `.localize`, `.review`, `.copy.rewrite`); the others change the
// project's optimizer document at once, each as one transaction that reads the document, changes
// it and writes it as the next revision (a refusal rolls back and writes nothing). Every command
// succeeds with its one project id, which the dispatcher announces.
//
// `optimizer.name.upload`, `optimizer.publish` and `optimizer.export` are routed by the dispatcher's
// own sequences, which use `check_name_upload` and `write_export_file` from here.
//
// Synchronous; the database lock is held only inside each read, transaction and queueing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/commands/handler.hpp"
#include "vorlaquin/engine/wire/optimizer_commands.hpp"

namespace vorlaquin::engine {

struct Action;

HandlerResult run_command(Engine& engine, const OptimizerStart& command);
HandlerResult run_command(Engine& engine, const OptimizerMore& command);
HandlerResult run_command(Engine& engine, const OptimizerLocalize& command);
HandlerResult run_command(Engine& engine, const OptimizerReview& command);
HandlerResult run_command(Engine& engine, const OptimizerCopyRewrite& command);
HandlerResult run_command(Engine& engine, const OptimizerOptionAdd& command);
HandlerResult run_command(Engine& engine, const OptimizerOptionUpdate& command);
HandlerResult run_command(Engine& engine, const OptimizerOptionRemove& command);
HandlerResult run_command(Engine& engine, const OptimizerChoose& command);
HandlerResult run_command(Engine& engine, const OptimizerClear& command);
HandlerResult run_command(Engine& engine, const OptimizerReviewUndo& command);
HandlerResult run_command(Engine& engine, const OptimizerUndo& command);
HandlerResult run_command(Engine& engine, const OptimizerRedo& command);
HandlerResult run_command(Engine& engine, const OptimizerLocaleSet& command);
HandlerResult run_command(Engine& engine, const OptimizerLocalePick& command);
HandlerResult run_command(Engine& engine, const OptimizerCopySet& command);
HandlerResult run_command(Engine& engine, const OptimizerLinksSet& command);

// Routes the seventeen optimizer commands above to their handlers; any other command is `internal`
// "{wire name} reached the wrong dispatch handler".
HandlerResult dispatch_optimizer_action(Engine& engine, const Action& action);

// The copy fields a rewrite works on: the store's (App Store description and promotional text,
// Google Play description), narrowed to those a non-empty `requested` names, each once in the
// store's order. A field the store lacks: `invalid_input` "{Apple|Google} listings have no {field}".
ApiResult<std::vector<CopyField>> check_copy_fields(Store store,
                                                    const std::optional<std::vector<CopyField>>& requested);

// The name-upload guard: refuses Google Play projects ("only App Store Connect refuses taken
// names") and a request the project's taken-name records do not allow; gives the trimmed name.
ApiResult<std::string> check_name_upload(Engine& engine, std::int64_t project_id, Store store,
                                         std::string_view locale, std::string_view name);

}  // namespace vorlaquin::engine
