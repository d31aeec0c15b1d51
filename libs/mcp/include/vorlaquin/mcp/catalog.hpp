// The tool catalogue's records: every tool offered to agents with its exact texts, input schema,
// hints and kind, in catalogue order. The records are pure data, built afresh on each call;
// `server_tools()` builds them once into the process's tool index, which compiles the schemas.
#pragma once

#include <vector>

#include "vorlaquin/mcp/tool_index.hpp"

namespace vorlaquin::mcp {

// Every record, in catalogue order (the order of `tools/list`).
std::vector<ToolSpec> catalog_tools();

}  // namespace vorlaquin::mcp
