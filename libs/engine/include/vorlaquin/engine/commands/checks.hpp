// The check, search-term and popularity commands (check.run, search_terms.refresh,
// popularity.fetch). Each checks what needs no network, queues one manual job and returns; the job
// pump does the reading later. A refused command queues nothing.
#pragma once

#include <cstdint>
#include <optional>

#include "vorlaquin/engine/commands/handler.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/wire/project_commands.hpp"

namespace vorlaquin::engine {

HandlerResult run_command(Engine& engine, const CheckRun& command);
HandlerResult run_command(Engine& engine, const SearchTermsRefresh& command);
HandlerResult run_command(Engine& engine, const PopularityFetch& command);

// Queues the project's search-term report unless a `search_terms` job of the project is already
// queued or running, whatever its window (then none, nothing written). The check and the insert
// share one transaction.
ApiResult<std::optional<JobRow>> enqueue_search_terms_once(Engine& engine, std::int64_t project_id,
                                                           std::uint32_t days, bool manual);

}  // namespace vorlaquin::engine
