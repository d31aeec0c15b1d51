// The catalogue's records, area by area, in catalogue order. Each function builds its area's input
// schemas and records afresh; `ToolCatalog::build` joins them.
#pragma once

#include <vector>

#include "vorlaquin/mcp/catalog.hpp"

namespace vorlaquin::mcp::catalog_areas {

// Read tools, change impact, dashboard, next actions and search terms.
std::vector<ToolDef> read_tools();
// Apple Ads, audit, projects and folders, keywords.
std::vector<ToolDef> project_tools();
// The job tools; the catalogue's last area.
std::vector<ToolDef> job_tools();

}  // namespace vorlaquin::mcp::catalog_areas
