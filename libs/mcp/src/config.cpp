#include "vorlaquin/mcp/config.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace vorlaquin::mcp {

namespace fs = std::filesystem;

CommandLine read_command_line(std::span<const std::string> args) {
    auto any = [&](std::string_view a, std::string_view b) {
        return std::any_of(args.begin(), args.end(), [&](const std::string& s) { return s == a || s == b; });
    };
    if (any("--help", "-h")) return CommandLine::help;
    if (any("--version", "-V")) return CommandLine::version;
    return CommandLine::run;
}

std::string help_text() {
    auto var = [](std::string_view name, std::string_view what) {
        std::string line = "  ";
        line += name;
        line.resize(33, ' ');
        line += what;
        line += '\n';
        return line;
    };
    std::string text = "vorlaquin-mcp " + std::string(server_version) + " - MCP server for Vorlaquin (stdio).\n";
    text += "\n";
    text += "Add it to your agent as a stdio MCP server; it talks to the running Vorlaquin app\n";
    text += "and starts the app when needed.\n";
    text += "\n";
    text += "Environment:\n";
    text += var("VORLAQUIN_DATA_DIR", "app data folder (default: platform app-data dir)");
    text += var("VORLAQUIN_IPC_ENDPOINT", "socket path / pipe name override");
    text += var("VORLAQUIN_APP_PATH", "app to launch when it is not running");
    text += var("VORLAQUIN_NO_LAUNCH=1", "never launch the app");
    text += var("VORLAQUIN_MCP_CALL_TIMEOUT_MS", "per-request timeout (default 90000)");
    return text;
}

std::optional<std::chrono::milliseconds> parse_call_timeout(std::string_view value) {
    if (!value.empty() && value.front() == '+') value.remove_prefix(1);
    if (value.empty() || value.front() < '0' || value.front() > '9') return std::nullopt;
    std::uint64_t ms = 0;
    const auto* end = value.data() + value.size();
    auto [ptr, ec] = std::from_chars(value.data(), end, ms);
    if (ec != std::errc{} || ptr != end) return std::nullopt;
    // Past a century the deadline arithmetic would overflow; nobody waits that long anyway.
    constexpr std::uint64_t longest = 100ULL * 365 * 24 * 3600 * 1000;
    return std::chrono::milliseconds(std::clamp<std::uint64_t>(ms, 1000, longest));
}

std::optional<fs::path> home_folder(const EnvLookup& env) {
    if (auto home = usable_env(env, "HOME")) return fs::path(*home);
    if (auto profile = usable_env(env, "USERPROFILE")) return fs::path(*profile);
    return std::nullopt;
}

Result<BridgeConfig, std::string> load_bridge_config(const EnvLookup& env) {
    BridgeConfig config;
    if (auto chosen = usable_env(env, "VORLAQUIN_DATA_DIR")) {
        config.data_dir = fs::path(*chosen);
    } else if (auto platform = platform_data_folder(env)) {
        config.data_dir = *platform;
    } else {
        return unexpected(std::string(
            "vorlaquin-mcp: cannot locate the Vorlaquin data folder; set VORLAQUIN_DATA_DIR"));
    }
    config.endpoint = (config.data_dir / "mcp.sock").string();
    config.token_path = config.data_dir / "mcp.token";
    config.home_dir = home_folder(env);
    if (auto endpoint = usable_env(env, "VORLAQUIN_IPC_ENDPOINT")) config.endpoint = *endpoint;
    if (auto app = usable_env(env, "VORLAQUIN_APP_PATH")) config.app_path = *app;
    if (auto no_launch = usable_env(env, "VORLAQUIN_NO_LAUNCH")) {
        if (*no_launch == "1" || *no_launch == "true" || *no_launch == "yes") config.auto_launch = false;
    }
    if (auto timeout = usable_env(env, "VORLAQUIN_MCP_CALL_TIMEOUT_MS")) {
        if (auto parsed = parse_call_timeout(*timeout)) config.call_timeout = *parsed;
    }
    return config;
}

}  // namespace vorlaquin::mcp
