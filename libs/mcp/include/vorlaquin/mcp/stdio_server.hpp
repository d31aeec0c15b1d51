// JSON-RPC over standard input and output, one message a line: every request line is handled on
// its own task, and one writer puts the replies out in the order they are ready.
#pragma once

#include <string>
#include <string_view>

#include "vorlaquin/base/result.hpp"
#include "vorlaquin/mcp/bridge.hpp"

namespace vorlaquin::mcp {

// The reply to one request line (a message or a batch); empty when there is none.
std::string handle_line(std::string_view line, AppBridge& bridge);

// Reads `in_fd` until it ends, answering on `out_fd`. Success when input ended and every reply
// was written; otherwise the read or write failure's text.
Result<void, std::string> run_stdio_server(AppBridge& bridge, int in_fd = 0, int out_fd = 1);

}  // namespace vorlaquin::mcp
