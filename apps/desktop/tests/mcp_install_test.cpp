// Registering the MCP server with AI clients in a temporary home: the client programs (fake shell
// scripts) with the configuration file as fallback, and the file rewrites with their backups.
#include "mcp_install.hpp"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "vorlaquin/testkit/log_capture.hpp"
#include "vorlaquin/testkit/temp_dir.hpp"

namespace vorlaquin::desktop {
namespace {

namespace fs = std::filesystem;
using engine::McpClientId;
using nlohmann::json;

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void put(const fs::path& path, const std::string& text, fs::perms mode = fs::perms(0644)) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    fs::permissions(path, mode);
}

unsigned mode_bits(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

std::vector<std::string> backups_of(const fs::path& file) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
        const auto name = entry.path().filename().string();
        if (name.starts_with(file.filename().string() + ".vorlaquin-backup-")) out.push_back(name);
    }
    return out;
}

class McpInstallTest : public ::testing::Test {
  protected:
    McpInstallTest() {
        fs::create_directories(bin());
        host.path_env = bin().string();
        host.fixed_folders = {};
        host.runner = ai::system_process_runner();
        host.env = {{"PATH", "/usr/bin:/bin"}, {"CALLS", (tmp / "calls.txt").string()}};
    }
    fs::path home() const { return tmp / "home"; }
    fs::path bin() const { return tmp / "bin"; }
    McpInstallTarget target(McpClientId client) const {
        return {home(), "/opt/vq/vorlaquin-mcp", "/data/vq", client};
    }
    McpBridgeSources sources() const {
        return {home().string(), fs::path("/opt/vq/vorlaquin-mcp"), "/data/vq"};
    }
    // A client program that records its arguments, one call a line, then runs `tail`.
    void fake_program(const std::string& name, const std::string& tail) {
        put(bin() / name, "#!/bin/sh\necho \"$@\" >> \"$CALLS\"\n" + tail, fs::perms(0755));
    }
    std::string calls() const { return slurp(tmp / "calls.txt"); }
    engine::ApiResult<std::string> install(McpClientId client) {
        return install_mcp_bridge(sources(), client, host);
    }

    testkit::TempDir tmp;
    ClientCliHost host;
};

TEST_F(McpInstallTest, WithoutTheClaudeProgramTheFileIsWrittenWithoutAWarning) {
    testkit::LogCapture logs;
    const auto done = install(McpClientId::claude_code);
    ASSERT_TRUE(done) << done.error().message;
    const fs::path file = home() / ".claude.json";
    EXPECT_EQ(*done, "updated " + file.string());
    EXPECT_EQ(json::parse(slurp(file)),
              json::parse(R"({"mcpServers":{"vorlaquin":{"type":"stdio",)"
                          R"("command":"/opt/vq/vorlaquin-mcp","args":[],)"
                          R"("env":{"VORLAQUIN_DATA_DIR":"/data/vq"}}}})"));
    EXPECT_TRUE(logs.with_message("CLI install failed; editing config").empty());
    const auto installed = logs.with_message("MCP bridge installed");
    ASSERT_EQ(installed.size(), 1u);
    EXPECT_EQ(*installed[0].field("client"), "ClaudeCode");
    EXPECT_EQ(*installed[0].field("done"), *done);
}

TEST_F(McpInstallTest, AFailingClaudeIsLoggedAndTheFileEditedInstead) {
    fake_program("claude", "echo ' boom ' >&2\nexit 1\n");
    testkit::LogCapture logs;
    const auto done = install(McpClientId::claude_code);
    ASSERT_TRUE(done) << done.error().message;
    EXPECT_EQ(*done, "updated " + (home() / ".claude.json").string());
    EXPECT_EQ(calls(),
              "mcp remove --scope user vorlaquin\n"
              "mcp add --scope user --transport stdio --env VORLAQUIN_DATA_DIR=/data/vq vorlaquin "
              "-- /opt/vq/vorlaquin-mcp\n");
    const auto warned = logs.with_message("CLI install failed; editing config");
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_EQ(warned[0].level, LogLevel::warn);
    EXPECT_EQ(*warned[0].field("cli"), "claude");
    EXPECT_EQ(*warned[0].field("error"), "boom");
    EXPECT_TRUE(fs::exists(home() / ".claude.json"));
}

TEST_F(McpInstallTest, ASucceedingCodexRegistersWithoutTouchingTheFile) {
    fake_program("codex", "exit 0\n");
    const auto done = install(McpClientId::codex);
    ASSERT_TRUE(done) << done.error().message;
    EXPECT_EQ(*done, "registered with `codex mcp add`");
    EXPECT_EQ(calls(),
              "mcp remove vorlaquin\n"
              "mcp add vorlaquin --env VORLAQUIN_DATA_DIR=/data/vq -- /opt/vq/vorlaquin-mcp\n");
    EXPECT_FALSE(fs::exists(home() / ".codex"));
}

TEST_F(McpInstallTest, AProgramThatDoesNotEndInTimeIsKilledAndReportedAsTimedOut) {
    fake_program("claude", "sleep 30\n");
    host.time_limit = std::chrono::milliseconds(300);
    testkit::LogCapture logs;
    ASSERT_TRUE(install(McpClientId::claude_code));
    const auto warned = logs.with_message("CLI install failed; editing config");
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_EQ(*warned[0].field("error"), "timed out");
}

TEST_F(McpInstallTest, EmptyOrRelativePathEntriesAreNeverSearched) {
    host.path_env = ":bin:./tools:" + bin().string() + "::";
    host.fixed_folders = {"/opt/homebrew/bin"};
    const std::vector<fs::path> expected = {bin(),
                                            home() / ".local/bin",
                                            home() / ".claude/local",
                                            home() / ".npm-global/bin",
                                            home() / ".bun/bin",
                                            home() / ".volta/bin",
                                            home() / "AppData/Roaming/npm",
                                            "/opt/homebrew/bin"};
    EXPECT_EQ(client_cli_folders(host, home()), expected);
    host.path_env = ":";
    EXPECT_EQ(client_cli_folders(host, home()).front(), home() / ".local/bin");
    // A PATH folder wins over the home folders; a folder entry is not a program.
    fake_program("claude", "exit 0\n");
    fs::create_directories(home() / ".local/bin/claude");
    host.path_env = bin().string();
    EXPECT_EQ(find_client_cli(host, home(), "claude"), bin() / "claude");
    host.path_env = std::nullopt;
    EXPECT_EQ(find_client_cli(host, home(), "claude"), std::nullopt);
}

TEST_F(McpInstallTest, AClaudeInTheWorkingFolderNeverRunsFromAnEmptyPathEntry) {
    const fs::path planted = tmp / "cwd";
    fs::create_directories(planted);
    put(planted / "claude", "#!/bin/sh\ntouch \"$CALLS\"\nexit 0\n", fs::perms(0755));
    const fs::path before = fs::current_path();
    fs::current_path(planted);  // no other thread runs in this test
    host.path_env = ":";
    const auto done = install(McpClientId::claude_code);
    fs::current_path(before);
    ASSERT_TRUE(done) << done.error().message;
    EXPECT_EQ(*done, "updated " + (home() / ".claude.json").string());
    EXPECT_FALSE(fs::exists(tmp / "calls.txt"));
}

TEST_F(McpInstallTest, CursorCreatesItsFolderAndAPrivateFileWithoutABackup) {
    ASSERT_TRUE(install(McpClientId::cursor));
    const fs::path file = home() / ".cursor/mcp.json";
    EXPECT_EQ(mode_bits(file), 0600u);
    EXPECT_EQ(slurp(file),
              "{\n"
              "  \"mcpServers\": {\n"
              "    \"vorlaquin\": {\n"
              "      \"args\": [],\n"
              "      \"command\": \"/opt/vq/vorlaquin-mcp\",\n"
              "      \"env\": {\n"
              "        \"VORLAQUIN_DATA_DIR\": \"/data/vq\"\n"
              "      }\n"
              "    }\n"
              "  }\n"
              "}\n");
    EXPECT_TRUE(backups_of(file).empty());
}

TEST_F(McpInstallTest, AnExistingFileKeepsItsModeAndMembersAndIsBackedUp) {
    const fs::path file = home() / ".codeium/windsurf/mcp_config.json";
    const std::string old_text =
        R"({"zeta": 1.50, "alpha": "é", "mcpServers": {"other": {"command": "x"}}})";
    put(file, old_text, fs::perms(0644));
    ASSERT_TRUE(install(McpClientId::windsurf));
    EXPECT_EQ(mode_bits(file), 0644u);
    const std::string text = slurp(file);
    EXPECT_LT(text.find("\"alpha\": \"é\""), text.find("\"mcpServers\""));
    EXPECT_LT(text.find("\"mcpServers\""), text.find("\"zeta\""));
    const auto doc = json::parse(text);
    EXPECT_EQ(doc["mcpServers"]["other"], json({{"command", "x"}}));
    EXPECT_EQ(doc["mcpServers"]["vorlaquin"]["command"], "/opt/vq/vorlaquin-mcp");
    const auto backups = backups_of(file);
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(slurp(file.parent_path() / backups[0]), old_text);
    EXPECT_EQ(mode_bits(file.parent_path() / backups[0]), 0600u);
}

TEST_F(McpInstallTest, AFileThatIsNotAJsonObjectIsRefusedAndLeftAlone) {
    struct Case {
        std::string text;
        std::string message;  // a prefix of the refusal
    };
    const Case cases[] = {
        {R"({"mcpServers": []})", "\"mcpServers\" in the client config is not an object"},
        {R"({"mcpServers": null})", "\"mcpServers\" in the client config is not an object"},
        {"[1, 2]", "the client config is not a JSON object"},
        {"{", "the client config is not valid JSON ("},
    };
    const fs::path file = home() / ".cursor/mcp.json";
    for (const Case& c : cases) {
        put(file, c.text);
        const auto refused = install(McpClientId::cursor);
        ASSERT_FALSE(refused) << c.text;
        EXPECT_EQ(refused.error().code, "invalid_input");
        EXPECT_TRUE(refused.error().message.starts_with(c.message)) << refused.error().message;
        EXPECT_EQ(slurp(file), c.text);
        EXPECT_TRUE(backups_of(file).empty());
    }
    put(file, " \n\t ");  // blank counts as empty
    ASSERT_TRUE(install(McpClientId::cursor));
    EXPECT_TRUE(json::parse(slurp(file))["mcpServers"].contains("vorlaquin"));
}

TEST_F(McpInstallTest, CodexTwiceLeavesOnePairOfTablesAndKeepsTheOthers) {
    const fs::path file = home() / ".codex/config.toml";
    put(file,
        "model = \"o3\"\r\n"
        "[mcp_servers.vorlaquin]\n"
        "command = \"/old\"\n"
        "# old comment\n"
        "  [mcp_servers.vorlaquin.env]\n"
        "X = \"1\"\n"
        "[profiles.fast]\n"
        "effort = \"low\"\n\n\n");
    ASSERT_TRUE(install(McpClientId::codex));
    ASSERT_TRUE(install(McpClientId::codex));
    const std::string entry =
        "[mcp_servers.vorlaquin]\n"
        "command = \"/opt/vq/vorlaquin-mcp\"\n"
        "args = []\n"
        "\n"
        "[mcp_servers.vorlaquin.env]\n"
        "VORLAQUIN_DATA_DIR = \"/data/vq\"\n";
    EXPECT_EQ(slurp(file), "model = \"o3\"\n[profiles.fast]\neffort = \"low\"\n\n" + entry);
    EXPECT_EQ(backups_of(file).size(), 2u);

    fs::remove(file);
    ASSERT_TRUE(install(McpClientId::codex));
    EXPECT_EQ(slurp(file), entry);
}

TEST_F(McpInstallTest, TomlStringsEscapeOnlyBackslashesAndQuotes) {
    EXPECT_EQ(toml_basic_string(R"(C:\data "vq" é)"), R"("C:\\data \"vq\" é")");
}

TEST_F(McpInstallTest, ALinkedFileIsRewrittenBehindItsLink) {
    const fs::path real = tmp / "dotfiles/opencode.json";
    put(real, "{}");
    const fs::path link = home() / ".config/opencode/opencode.json";
    fs::create_directories(link.parent_path());
    fs::create_symlink(real, link);
    ASSERT_TRUE(install(McpClientId::opencode));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(json::parse(slurp(real))["mcp"]["vorlaquin"],
              json::parse(R"({"type":"local","command":["/opt/vq/vorlaquin-mcp"],"enabled":true,)"
                          R"("environment":{"VORLAQUIN_DATA_DIR":"/data/vq"}})"));
    EXPECT_EQ(backups_of(real).size(), 1u);
    EXPECT_TRUE(backups_of(link).empty());
}

TEST_F(McpInstallTest, WithoutAHomeOrAServerProgramNothingIsWritten) {
    testkit::LogCapture logs;
    auto no_home = sources();
    no_home.home.reset();
    const auto a = install_mcp_bridge(no_home, McpClientId::cursor, host);
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error(), engine::api_error("unsupported", "home directory unknown"));
    auto no_server = sources();
    no_server.server_path.reset();
    const auto b = install_mcp_bridge(no_server, McpClientId::cursor, host);
    ASSERT_FALSE(b);
    EXPECT_EQ(b.error(),
              engine::api_error("unsupported",
                                "the MCP bridge (vorlaquin-mcp) is not bundled in this build"));
    EXPECT_FALSE(fs::exists(home()));
    EXPECT_TRUE(logs.with_message("MCP bridge installed").empty());
}

TEST_F(McpInstallTest, ClaudeDesktopUsesItsLinuxConfigFolder) {
    EXPECT_EQ(mcp_client_config_path(home(), McpClientId::claude_desktop),
              home() / ".config/Claude/claude_desktop_config.json");
}

}  // namespace
}  // namespace vorlaquin::desktop
