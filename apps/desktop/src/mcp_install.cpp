#include "mcp_install.hpp"

#include <sys/stat.h>

#include <cstdlib>

#include "vorlaquin/ai/cli_core.hpp"
#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/lossy_text.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::desktop {

namespace {

namespace fs = std::filesystem;
using engine::McpClientId;

constexpr std::string_view state_target = "vorlaquin_desktop_lib::state";
constexpr std::string_view install_target = "vorlaquin_desktop_lib::mcp_install";

constexpr const char* home_program_folders[] = {".local/bin",      ".claude/local",
                                                ".npm-global/bin", ".bun/bin",
                                                ".volta/bin",      "AppData/Roaming/npm"};

std::string data_dir_assignment(const McpInstallTarget& target) {
    return "VORLAQUIN_DATA_DIR=" + lossy_utf8(target.data_dir.string());
}

bool names_regular_file(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

engine::ApiResult<std::string> write_config(const McpInstallTarget& target) {
    const fs::path path = mcp_client_config_path(target.home, target.client);
    VQ_TRY(write_mcp_client_config(target, path));
    return "updated " + lossy_utf8(path.string());
}

}  // namespace

std::optional<ClientCliSpec> client_cli_spec(const McpInstallTarget& target) {
    const std::string server = lossy_utf8(target.server_path.string());
    switch (target.client) {
        case McpClientId::claude_code:
            return ClientCliSpec{"claude",
                                 {"mcp", "remove", "--scope", "user", "vorlaquin"},
                                 {"mcp", "add", "--scope", "user", "--transport", "stdio", "--env",
                                  data_dir_assignment(target), "vorlaquin", "--", server}};
        case McpClientId::codex:
            return ClientCliSpec{
                "codex",
                {"mcp", "remove", "vorlaquin"},
                {"mcp", "add", "vorlaquin", "--env", data_dir_assignment(target), "--", server}};
        default:
            return std::nullopt;
    }
}

ClientCliHost ClientCliHost::system() {
    ClientCliHost host;
    if (const char* path = std::getenv("PATH")) host.path_env = std::string(path);
    host.runner = ai::system_process_runner();
    host.env = ai::environment_snapshot();
    return host;
}

std::vector<fs::path> client_cli_folders(const ClientCliHost& host, const fs::path& home) {
    std::vector<fs::path> folders;
    if (host.path_env) {
        std::string_view rest = *host.path_env;
        while (true) {
            const auto colon = rest.find(':');
            const fs::path entry(std::string(rest.substr(0, colon)));
            // An empty or relative entry would name the working folder, which anyone who can
            // put a file there would then choose the program of.
            if (entry.is_absolute()) folders.push_back(entry);
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    for (const char* folder : home_program_folders) folders.push_back(home / folder);
    for (const auto& folder : host.fixed_folders) folders.push_back(folder);
    return folders;
}

std::optional<fs::path> find_client_cli(const ClientCliHost& host, const fs::path& home,
                                        std::string_view program) {
    for (const auto& folder : client_cli_folders(host, home)) {
        fs::path candidate = folder / program;
        if (names_regular_file(candidate)) return candidate;
    }
    return std::nullopt;
}

Result<void, std::string> run_client_cli(const ClientCliHost& host, const fs::path& program,
                                         const std::vector<std::string>& args) {
    ai::RunSpec spec;
    spec.program = program.string();
    spec.args = args;
    spec.env = host.env;
    spec.time_limit = host.time_limit;
    auto ran = host.runner->run(spec, {});
    if (!ran) {
        if (ran.error().kind == ai::AiErrorKind::timeout)
            return unexpected(std::string("timed out"));
        return unexpected(std::move(ran).error().detail);
    }
    if (ran->exit_code == 0) return {};
    return unexpected(std::string(trim_unicode(ran->stderr_text)));
}

engine::ApiResult<std::string> register_with_client_cli(const ClientCliHost& host,
                                                        const McpInstallTarget& target,
                                                        const ClientCliSpec& spec) {
    const auto program = find_client_cli(host, target.home, spec.program);
    if (!program) return write_config(target);
    (void)run_client_cli(host, *program, spec.remove_args);  // an entry that was not there
    auto added = run_client_cli(host, *program, spec.add_args);
    if (added) return "registered with `" + spec.program + " mcp add`";
    log_event(LogLevel::warn, install_target, "CLI install failed; editing config",
              {{"cli", spec.program}, {"error", added.error()}});
    return write_config(target);
}

engine::ApiResult<std::string> install_mcp_bridge(const McpBridgeSources& sources,
                                                  McpClientId client, const ClientCliHost& host) {
    if (!sources.home) {
        return unexpected(engine::api_error(engine::codes::unsupported, "home directory unknown"));
    }
    if (!sources.server_path) {
        return unexpected(
            engine::api_error(engine::codes::unsupported,
                              "the MCP bridge (vorlaquin-mcp) is not bundled in this build"));
    }
    const McpInstallTarget target{fs::path(*sources.home), *sources.server_path, sources.data_dir,
                                  client};
    const auto spec = client_cli_spec(target);
    std::string done =
        VQ_TRY(spec ? register_with_client_cli(host, target, *spec) : write_config(target));
    log_event(LogLevel::info, state_target, "MCP bridge installed",
              {{"client", std::string(mcp_client_log_name(client))}, {"done", done}});
    return done;
}

}  // namespace vorlaquin::desktop
