#include "vorlaquin/mcp/catalog.hpp"
#include "vorlaquin/mcp/tool_index.hpp"

namespace vorlaquin::mcp {

// The catalogue's records, built and their schemas compiled once, on first use.
const ToolIndex& server_tools() {
    static const ToolIndex index{catalog_tools()};
    return index;
}

}  // namespace vorlaquin::mcp
