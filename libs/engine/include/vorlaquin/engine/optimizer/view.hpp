// The optimizer view: the project's optimizer state with everything derived worked out afresh from
// the stored data: each locale draft's metrics, the console and keyword-field flags, every option
// rebuilt with its recommendation settled, the verdict, the cleaned rationale and the copy
// analyses. Never changes the document. Takes the database lock per step.
#pragma once

#include <string_view>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/optimizer/records.hpp"

namespace vorlaquin::engine {

class Engine;

ApiResult<OptimizerState> build_optimizer_view(Engine& engine, std::string_view project_id);

}  // namespace vorlaquin::engine
