// vorlaquin-mcp: the MCP server an AI agent starts over stdio. It reads its configuration, then
// answers requests until standard input ends, reaching the desktop app only when a tool needs it.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "vorlaquin/mcp/bridge.hpp"
#include "vorlaquin/mcp/config.hpp"
#include "vorlaquin/mcp/stdio_server.hpp"

namespace {

std::optional<std::string> process_env(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vorlaquin::mcp;
    const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    switch (read_command_line(args)) {
        case CommandLine::help: std::cerr << help_text() << std::flush; return 0;
        case CommandLine::version: std::cout << "vorlaquin-mcp " << server_version << '\n' << std::flush; return 0;
        case CommandLine::run: break;
    }
    auto config = load_bridge_config(process_env);
    if (!config) {
        std::cerr << config.error() << '\n' << std::flush;
        return 2;
    }
    // A reader that has gone makes writes fail with a broken pipe instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    AppBridge bridge(std::move(*config));
    auto served = run_stdio_server(bridge);
    if (!served) {
        std::cerr << "vorlaquin-mcp: stdio error: " << served.error() << '\n' << std::flush;
        std::_Exit(1);
    }
    return 0;
}
