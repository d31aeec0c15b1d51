// The instructions text of the initialize reply: how an agent should use the tools.
#pragma once

#include <string>

namespace vorlaquin::mcp {

std::string server_instructions();

}  // namespace vorlaquin::mcp
