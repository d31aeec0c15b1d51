// The window's `dispatch` over a real back end: `mcp.install` runs in the desktop and announces
// itself once; every other action, `mcp.uninstall` included, reaches the engine.
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/ui_calls.hpp"
#include "vorlaquin/testkit/log_capture.hpp"
#include "vorlaquin/testkit/temp_dir.hpp"

namespace vorlaquin::desktop::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class DispatchCommandTest : public UiCallFixture {
  protected:
    void SetUp() override {
        auto server = check_server_url(built_in_server_url);
        auto host = DesktopHost::build(*server, netkit::ProxySetting::off(), {});
        ASSERT_TRUE(host);
        fs::create_directories(tmp / "bin");
        std::ofstream(tmp / "bin/vorlaquin-mcp") << "#!/bin/sh\n";
        StartInputs inputs{tmp / "data",
                           *server,
                           netkit::ProxySetting::off(),
                           *host,
                           (tmp / "home").string(),
                           tmp / "bin/vorlaquin-mcp"};
        auto backend = build_backend(inputs);
        ASSERT_TRUE(backend) << backend.error().message;
        managed.manage(std::make_shared<AppState>(*backend));
    }
    UiAnswer dispatch(const json& action) { return call_json("dispatch", {{"action", action}}); }
    std::vector<std::pair<std::string, std::string>> emitted() {
        std::lock_guard lock(shell.mutex);
        return shell.emitted;
    }

    testkit::TempDir tmp;
};

TEST_F(DispatchCommandTest, McpInstallWritesTheClientFileAndAnnouncesItOnce) {
    const auto answer = dispatch({{"type", "mcp.install"}, {"client", "cursor"}});
    ASSERT_TRUE(answer.ok) << answer.json;
    EXPECT_EQ(answer.json, "null");
    const auto file = json::parse(std::ifstream(tmp / "home/.cursor/mcp.json"));
    EXPECT_EQ(file["mcpServers"]["vorlaquin"]["command"], (tmp / "bin/vorlaquin-mcp").string());
    EXPECT_EQ(file["mcpServers"]["vorlaquin"]["env"]["VORLAQUIN_DATA_DIR"],
              (tmp / "data").string());
    EXPECT_EQ(emitted(), (std::vector<std::pair<std::string, std::string>>{
                             {"state://changed", R"({"projectIds":null})"}}));
}

TEST_F(DispatchCommandTest, AnAnnouncementThatCannotBeSentIsLoggedAndTheInstallStillSucceeds) {
    shell.fail_emits_named = "state://changed";
    testkit::LogCapture logs;
    const auto answer = dispatch({{"type", "mcp.install"}, {"client", "windsurf"}});
    EXPECT_TRUE(answer.ok) << answer.json;
    const auto warned = logs.with_message("cannot emit state://changed");
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_EQ(*warned[0].field("error"), "no page");
}

TEST_F(DispatchCommandTest, ARefusedInstallAndTheUninstallSendNothing) {
    const fs::path cursor_file = tmp / "home/.cursor/mcp.json";
    fs::create_directories(cursor_file.parent_path());
    std::ofstream(cursor_file) << R"({"mcpServers": []})";
    const auto refused = dispatch({{"type", "mcp.install"}, {"client", "cursor"}});
    EXPECT_EQ(json::parse(refused.json),
              json({{"code", "invalid_input"},
                    {"message", "\"mcpServers\" in the client config is not an object"}}));
    const auto uninstall = dispatch({{"type", "mcp.uninstall"}, {"client", "cursor"}});
    EXPECT_EQ(message_of(uninstall), "mcp.uninstall is not available yet");
    const auto unknown = dispatch({{"type", "mcp.install"}, {"client", "emacs"}});
    EXPECT_TRUE(message_of(unknown).starts_with("\"action\": unknown variant `emacs`"))
        << unknown.json;
    EXPECT_TRUE(emitted().empty());
}

}  // namespace
}  // namespace vorlaquin::desktop::testing
