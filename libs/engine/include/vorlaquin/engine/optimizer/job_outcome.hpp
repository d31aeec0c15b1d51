// What follows an optimizer job once its body has ended: the document leaves the busy step the job
// set and remembers (or forgets) why the last options or localization run failed, and after a
// localization or copy rewrite one final review is queued. Neither changes the job's own result:
// their failures are only logged.
#pragma once

#include <cstdint>
#include <vector>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/optimizer/records.hpp"

namespace vorlaquin::engine {

class Engine;

// The document change of an ended run at time `at` (RFC 3339, whole seconds): `scouting` becomes
// `options` (with options) or `idle`, `localizing` becomes `ready` (a draft not pending) or
// `chosen`; a successful options run clears `lastError`, a failure other than a stop sets it.
void apply_optimizer_outcome(OptimizerDoc& doc, OptimizerRunKind kind, const ApiStatus& result,
                             const std::string& at);

// Writes that change as the document's next revision and announces the project; a failure is
// logged as "could not record optimizer outcome".
void record_optimizer_outcome(Engine& engine, std::int64_t project_id, OptimizerRunKind kind,
                              const ApiStatus& result);

// Queues an `optimizer_review` of the parts unless one of the project's is already queued (a
// running one does not count); a failure is logged as "could not queue the final review".
void queue_final_review(Engine& engine, std::int64_t project_id, std::vector<ReviewPart> parts);

}  // namespace vorlaquin::engine
