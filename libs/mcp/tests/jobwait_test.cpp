#include <gtest/gtest.h>

#include "vorlaquin/mcp/job_wait.hpp"
#include "vorlaquin/testkit/fake_ipc_app.hpp"
#include "vorlaquin/testkit/temp_dir.hpp"

namespace vorlaquin::mcp {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// The app's job list, changed by the test while a wait runs.
struct JobwaitApp {
    std::mutex mutex;
    json jobs = json::array();

    testkit::FakeAppServer::Handler handler() {
        return [this](const std::string& method, const json&) -> std::optional<json> {
            if (method == "get_snapshot") {
                std::lock_guard lock(mutex);
                return json{{"result", {{"jobs", jobs}}}};
            }
            return json{{"result", {{"ok", true}}}};
        };
    }
    void set(json value) {
        std::lock_guard lock(mutex);
        jobs = std::move(value);
    }
};

BridgeConfig jobwait_config(const testkit::TempDir& dir) {
    BridgeConfig config;
    config.data_dir = dir.path();
    config.endpoint = (dir / "mcp.sock").string();
    config.token_path = dir / "mcp.token";
    config.auto_launch = false;
    config.call_timeout = 5s;
    return config;
}

json jobwait_run(AppBridge& bridge, json arguments) {
    auto outcome = run_job_tool(bridge, "wait_for_jobs", arguments);
    EXPECT_TRUE(outcome);
    EXPECT_TRUE(*outcome) << (*outcome).error().display();
    return **outcome;
}

TEST(JobwaitTool, NothingRunningReturnsAtOnce) {
    testkit::TempDir dir;
    JobwaitApp state;
    state.set(json::parse(R"([{"id":"old","status":"done"}])"));
    testkit::FakeAppServer app(dir / "mcp.sock", dir / "mcp.token", state.handler());
    AppBridge bridge(jobwait_config(dir));
    const auto result = jobwait_run(bridge, json::object());
    EXPECT_EQ(result, json({{"activeJobs", json::array()},
                            {"finished", json::array()},
                            {"idle", true},
                            {"next", "Nothing is running. Read the results (get_project_board / get_optimizer / get_assistant_thread)."},
                            {"timedOut", false}}));
    EXPECT_FALSE(run_job_tool(bridge, "get_overview", json::object()));
}

TEST(JobwaitTool, AFinishingEventEndsTheWait) {
    testkit::TempDir dir;
    JobwaitApp state;
    state.set(json::parse(R"([{"id":"a","status":"running","projectId":"p"},{"id":"b","status":"running","projectId":"p"}])"));
    testkit::FakeAppServer app(dir / "mcp.sock", dir / "mcp.token", state.handler());
    AppBridge bridge(jobwait_config(dir));
    std::thread finisher([&] {
        std::this_thread::sleep_for(400ms);
        json done = json::parse(R"({"id":"a","status":"failed","projectId":"p","error":"boom"})");
        state.set(json::array({done, json::parse(R"({"id":"b","status":"running","projectId":"p"})")}));
        app.broadcast({{"jsonrpc", "2.0"}, {"method", "event"}, {"params", {{"channel", "jobs://progress"}, {"payload", done}}}});
    });
    const auto started = std::chrono::steady_clock::now();
    const auto result = jobwait_run(bridge, json{{"projectId", "p"}, {"timeoutSeconds", 20}});
    finisher.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
    EXPECT_EQ(result["finished"], json::parse(R"([{"error":"boom","id":"a","projectId":"p","status":"failed"}])"));
    EXPECT_EQ(result["idle"], false);
    EXPECT_EQ(result["next"], "A job failed; read its error and tell the owner or fix the cause before retrying.");
    // The wait used a connection of its own: the bridge's slot was never filled.
    EXPECT_EQ(app.connection_count(), 1);
}

TEST(JobwaitTool, UnknownJobAndDeadline) {
    testkit::TempDir dir;
    JobwaitApp state;
    state.set(json::parse(R"([{"id":"a","status":"running"}])"));
    testkit::FakeAppServer app(dir / "mcp.sock", dir / "mcp.token", state.handler());
    AppBridge bridge(jobwait_config(dir));
    auto missing = run_job_tool(bridge, "wait_for_jobs", json{{"jobId", "zz"}});
    ASSERT_TRUE(missing);
    ASSERT_FALSE(*missing);
    EXPECT_EQ(missing->error().text, "no job with id zz (finished jobs may have been pruned; see get_overview)");

    const auto result = jobwait_run(bridge, json{{"timeoutSeconds", 1}, {"jobId", "a"}});
    EXPECT_EQ(result["timedOut"], true);
    EXPECT_EQ(result["idle"], false);
    EXPECT_EQ(result["job"], json::parse(R"({"id":"a","status":"running"})"));
    EXPECT_EQ(result["next"], "Work is still running; call wait_for_jobs again.");
}

}  // namespace
}  // namespace vorlaquin::mcp
