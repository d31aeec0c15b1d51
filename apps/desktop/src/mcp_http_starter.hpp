// The program's MCP-over-HTTP starter: binds loopback ports and starts listener runs of the MCP
// library, each with a new MCP server object whose app bridge reaches this app through its own
// socket and token file (never launching the app, which is already running).
#pragma once

#include <memory>

#include "vorlaquin/engine/mcp_http/control.hpp"

namespace vorlaquin::desktop {

std::shared_ptr<engine::McpHttpStarter> make_mcp_http_starter();

}  // namespace vorlaquin::desktop
