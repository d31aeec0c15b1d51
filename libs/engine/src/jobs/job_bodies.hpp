// The bodies the engine starts with, one per task kind: the workflows' job bodies where they
// exist, else a body that fails its job and says that this version cannot run it yet.
#pragma once

#include <cstddef>

#include "vorlaquin/engine/engine.hpp"

namespace vorlaquin::engine {

JobBody builtin_job_body(std::size_t task_index);

}  // namespace vorlaquin::engine
