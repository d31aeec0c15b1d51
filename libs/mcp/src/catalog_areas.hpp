// The catalogue's records, area by area, in catalogue order. Each function builds its area's input
// schemas and records afresh; `catalog_tools` joins them.
#pragma once

#include <vector>

#include "vorlaquin/mcp/tool_index.hpp"

namespace vorlaquin::mcp::catalog_areas {

// Read tools, change impact, dashboard, next actions and search terms.
std::vector<ToolSpec> read_tools();
// Apple Ads, audit, projects and folders, keywords.
std::vector<ToolSpec> project_tools();

}  // namespace vorlaquin::mcp::catalog_areas
