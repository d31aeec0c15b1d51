// One line an agent writes to `vorlaquin-mcp`: parsed, checked and answered with no app running
// and launching disabled, so a tool call goes as far as the bridge and fails there.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vorlaquin/mcp/bridge.hpp"
#include "vorlaquin/mcp/config.hpp"
#include "vorlaquin/mcp/stdio_server.hpp"

namespace {

vorlaquin::mcp::AppBridge& offline_bridge() {
    static vorlaquin::mcp::AppBridge bridge([] {
        vorlaquin::mcp::BridgeConfig config;
        config.data_dir = "/nonexistent/vorlaquin-fuzz";
        config.endpoint = "/nonexistent/vorlaquin-fuzz/mcp.sock";
        config.token_path = "/nonexistent/vorlaquin-fuzz/mcp.token";
        config.auto_launch = false;
        config.connect_timeout = std::chrono::milliseconds(10);
        config.call_timeout = std::chrono::milliseconds(10);
        return config;
    }());
    return bridge;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    (void)vorlaquin::mcp::handle_line(line, offline_bridge());
    return 0;
}
