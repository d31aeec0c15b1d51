// The copy rewrite: the AI writes the main locale's full description and, on the App Store, the
// promotional text around the copy's target phrases, within the store limits and without stuffing
// (one repair round when the answer misses that). The texts land in the document's copy section,
// marked for publishing. Blocks the job thread; the database lock is never held across the AI call.
#pragma once

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/job_task.hpp"

namespace vorlaquin::engine {

class JobContext;

// Progress 0 of 1 "Writing copy", then 1 of 1 once the copy is stored. Fields the store lacks
// fail before any AI call; a failed run leaves the document as it was.
ApiStatus run_copy_rewrite(const JobContext& ctx, const tasks::OptimizerCopy& task);

}  // namespace vorlaquin::engine
