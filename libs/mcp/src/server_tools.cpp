#include "vorlaquin/mcp/tool_index.hpp"

namespace vorlaquin::mcp {

// The catalogue's records are joined here; until then the server offers no tools.
const ToolIndex& server_tools() {
    static const ToolIndex index{std::vector<ToolSpec>{}};
    return index;
}

}  // namespace vorlaquin::mcp
