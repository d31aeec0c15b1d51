#include <gtest/gtest.h>

#include <sys/socket.h>

#include <future>

#include "vorlaquin/testkit/fake_ipc_app.hpp"
#include "vorlaquin/mcp/bridge.hpp"
#include "vorlaquin/mcp/tool_call.hpp"
#include "vorlaquin/testkit/temp_dir.hpp"

namespace vorlaquin::mcp {
namespace {

using nlohmann::json;
using testkit::FakeAppServer;
using namespace std::chrono_literals;

BridgeConfig bridge_config_in(const std::filesystem::path& dir) {
    BridgeConfig config;
    config.data_dir = dir;
    config.endpoint = (dir / "mcp.sock").string();
    config.token_path = dir / "mcp.token";
    config.call_timeout = 5s;
    config.connect_timeout = 5s;
    return config;
}

std::optional<json> bridge_echo(const std::string& method, const json& params) {
    if (method == "silent") return std::nullopt;
    if (method == "slow") std::this_thread::sleep_for(300ms);
    if (method == "fails") {
        return json{{"error", {{"code", -32000}, {"message", "outer"},
                               {"data", {{"code", "not_found"}, {"message", "no such project"}}}}}};
    }
    if (method == "get_snapshot") {
        return json{{"result", {{"jobs", json::parse(R"([{"id":"j1","status":"queued","projectId":"p1","done":0,"total":3},
                                                        {"id":"j2","status":"done","projectId":"p1"}])")}}}};
    }
    return json{{"result", {{"method", method}, {"params", params}}}};
}

TEST(BridgeConnect, AuthenticatesOnceAndReusesTheConnection) {
    testkit::TempDir dir;
    FakeAppServer app(dir / "mcp.sock", dir / "mcp.token", bridge_echo);
    AppBridge bridge(bridge_config_in(dir.path()));
    auto first = bridge_request(bridge, "one", json{{"x", 1}}, 5s);
    auto second = bridge_request(bridge, "two", json::object(), 5s);
    ASSERT_TRUE(first) << first.error().display();
    ASSERT_TRUE(second);
    EXPECT_EQ((*first)["params"], json({{"x", 1}}));
    EXPECT_EQ(app.auth_count(), 1);
    EXPECT_EQ(app.connection_count(), 1);
    const auto requests = app.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].dump(), R"({"id":1,"jsonrpc":"2.0","method":"auth","params":{"token":"secret-token"}})");
    EXPECT_EQ(requests[2]["id"], 3);
}

TEST(BridgeConnect, FailuresBeforeTheAppIsReachedSayWhatToDo) {
    testkit::TempDir dir;
    auto config = bridge_config_in(dir.path());
    config.auto_launch = false;
    AppBridge no_launch(config);
    auto missing = bridge_request(no_launch, "x", {}, 1s);
    ASSERT_FALSE(missing);
    EXPECT_EQ(tool_error_result(missing.error())["error"]["message"],
              "the Vorlaquin app is not running (auto-launch is disabled). Open Vorlaquin and retry.");

    FakeAppServer app(dir / "mcp.sock", dir / "mcp.token", bridge_echo);
    std::ofstream(dir / "mcp.token") << "   \n\t ";
    auto empty = bridge_request(no_launch, "x", {}, 1s);
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().text, "cannot read the bridge token at " + (dir / "mcp.token").string() +
                                      " (empty). Restart Vorlaquin and retry.");
    std::ofstream(dir / "mcp.token") << "wrong";
    auto refused = bridge_request(no_launch, "x", {}, 1s);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, BridgeError::Kind::app);
    EXPECT_EQ(refused.error().api.code, "unauthorized");
}

TEST(BridgeConnect, ConcurrentCallsWithNoAppLaunchItOnce) {
    testkit::TempDir dir;
    std::atomic<int> launches{0};
    std::unique_ptr<FakeAppServer> app;
    auto launcher = [&](const BridgeConfig&) -> Result<void, std::string> {
        ++launches;
        app = std::make_unique<FakeAppServer>(dir / "mcp.sock", dir / "mcp.token", bridge_echo);
        return {};
    };
    AppBridge bridge(bridge_config_in(dir.path()), launcher);
    auto a = std::async(std::launch::async, [&] { return bridge_request(bridge, "slow", {}, 5s); });
    auto b = std::async(std::launch::async, [&] { return bridge_request(bridge, "slow", {}, 5s); });
    EXPECT_TRUE(a.get());
    EXPECT_TRUE(b.get());
    EXPECT_EQ(launches.load(), 1);
    EXPECT_EQ(app->auth_count(), 1);

    // The app quits: the next call connects (and authenticates) again.
    app->drop_connections();
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(bridge_request(bridge, "again", {}, 5s));
    EXPECT_EQ(app->auth_count(), 2);
    EXPECT_EQ(launches.load(), 1);
}

TEST(BridgeConnect, ANeverListeningAppEndsWithTheLaunchTimeout) {
    testkit::TempDir dir;
    auto config = bridge_config_in(dir.path());
    config.connect_timeout = 1s;
    int launches = 0;
    AppBridge bridge(config, [&](const BridgeConfig&) -> Result<void, std::string> {
        ++launches;
        return {};
    });
    auto result = bridge_request(bridge, "x", {}, 1s);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text.rfind("started Vorlaquin but it did not accept connections within 1s.", 0), 0u);
    EXPECT_EQ(launches, 1);
}

TEST(BridgeConnect, LaunchRunsTheProgramDetachedOrSaysWhyNot) {
    testkit::TempDir dir;
    BridgeConfig config = bridge_config_in(dir.path());
    // The test program has no vorlaquin-desktop beside it.
    auto beside = launch_app(config);
    ASSERT_FALSE(beside);
    EXPECT_EQ(beside.error().rfind("Vorlaquin is not installed (could not find vorlaquin-desktop", 0), 0u) << beside.error();

    config.app_path = (dir / "missing-app").string();
    auto missing = launch_app(config);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().rfind("could not start Vorlaquin: ", 0), 0u);

    // A program that starts: success at once, its exit reaped in the background.
    const auto marker = dir / "started";
    const auto script = dir / "app.sh";
    std::ofstream(script) << "#!/bin/sh\ntouch '" << marker.string() << "'\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    config.app_path = script.string();
    ASSERT_TRUE(launch_app(config));
    for (int i = 0; i < 100 && !std::filesystem::exists(marker); ++i) std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(std::filesystem::exists(marker));
}

TEST(BridgeConnect, APeerOfAnotherUserIsRefused) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    EXPECT_TRUE(check_peer_user(fds[0], ::geteuid()));
    auto other = check_peer_user(fds[0], ::geteuid() + 1);
    ASSERT_FALSE(other);
    EXPECT_EQ(other.error(), "the socket belongs to another user");
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(BridgeCalls, RepliesMatchByIdAndErrorsKeepTheAppsError) {
    testkit::TempDir dir;
    FakeAppServer app(dir / "mcp.sock", dir / "mcp.token", bridge_echo);
    AppBridge bridge(bridge_config_in(dir.path()));
    ASSERT_TRUE(bridge_request(bridge, "warm", {}, 5s));
    auto slow = std::async(std::launch::async, [&] { return bridge_request(bridge, "slow", json{{"n", 1}}, 5s); });
    std::this_thread::sleep_for(50ms);
    auto fast = bridge_request(bridge, "fast", json{{"n", 2}}, 5s);
    ASSERT_TRUE(fast);
    EXPECT_EQ((*fast)["params"]["n"], 2);
    auto slow_result = slow.get();
    ASSERT_TRUE(slow_result);
    EXPECT_EQ((*slow_result)["params"]["n"], 1);

    auto failed = bridge_request(bridge, "fails", {}, 5s);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, BridgeError::Kind::app);
    EXPECT_EQ(tool_error_result(failed.error())["hint"],
              "The id does not exist. Re-read ids with get_overview / get_project_board.");
}

TEST(BridgeCalls, ASilentAppTimesOutAndTheConnectionStays) {
    testkit::TempDir dir;
    FakeAppServer app(dir / "mcp.sock", dir / "mcp.token", bridge_echo);
    AppBridge bridge(bridge_config_in(dir.path()));
    auto silent = bridge_request(bridge, "silent", {}, 1500ms);
    ASSERT_FALSE(silent);
    EXPECT_EQ(silent.error().display(), "Vorlaquin did not answer \"silent\" within 1s");
    EXPECT_TRUE(bridge_request(bridge, "after", {}, 5s));
    EXPECT_EQ(app.auth_count(), 1);
}

TEST(BridgeCalls, ALostConnectionFailsTheWaitingCall) {
    testkit::TempDir dir;
    FakeAppServer app(dir / "mcp.sock", dir / "mcp.token", bridge_echo);
    AppBridge bridge(bridge_config_in(dir.path()));
    auto waiting = std::async(std::launch::async, [&] { return bridge_request(bridge, "silent", {}, 10s); });
    std::this_thread::sleep_for(200ms);
    app.drop_connections();
    auto result = waiting.get();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, BridgeError::Kind::disconnected);
}

TEST(BridgeActions, AQueuedActionRepliesWithTheProjectsActiveJobs) {
    testkit::TempDir dir;
    FakeAppServer app(dir / "mcp.sock", dir / "mcp.token", bridge_echo);
    AppBridge bridge(bridge_config_in(dir.path()));
    ToolDef add_app;
    add_app.name = "add_app";
    add_app.kind = ToolKind::action;
    add_app.action = "project.add";
    add_app.renames = {{"app", "appIdOrUrl"}};
    add_app.queued = true;
    auto reply = run_action_tool(bridge, add_app, json::parse(R"({"app":"284882215","store":"apple","projectId":"p1"})"));
    ASSERT_TRUE(reply) << reply.error().display();
    EXPECT_EQ(*reply, json({{"action", "project.add"},
                            {"activeJobs", json::parse(R"([{"id":"j1","progress":"0/3","projectId":"p1","status":"queued"}])")},
                            {"next", queued_next_text},
                            {"ok", true},
                            {"queued", true}}));
    const auto requests = app.requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[1]["params"].dump(),
              R"({"action":{"appIdOrUrl":"284882215","projectId":"p1","store":"apple","type":"project.add"}})");

    ToolDef stop = add_app;
    stop.action = "job.stop";
    stop.queued = false;
    auto ok = run_action_tool(bridge, stop, json{{"jobId", "j1"}});
    ASSERT_TRUE(ok);
    EXPECT_EQ(*ok, json({{"action", "job.stop"}, {"ok", true}}));
}

}  // namespace
}  // namespace vorlaquin::mcp
