#include "vorlaquin/mcp/catalog.hpp"

#include "catalog_areas.hpp"

namespace vorlaquin::mcp {

std::vector<ToolSpec> catalog_tools() {
    std::vector<ToolSpec> tools;
    for (auto area : {catalog_areas::read_tools, catalog_areas::project_tools}) {
        for (ToolSpec& tool : area()) tools.push_back(std::move(tool));
    }
    return tools;
}

}  // namespace vorlaquin::mcp
