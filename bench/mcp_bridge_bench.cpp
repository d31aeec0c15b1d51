// One thousand action-tool calls over one bridge connection to a stand-in app socket: the Action
// built from the arguments, sent as `dispatch`, its reply matched by id, the ok reply built.
#include <benchmark/benchmark.h>

#include "vorlaquin/mcp/bridge.hpp"
#include "vorlaquin/mcp/tool_call.hpp"
#include "vorlaquin/testkit/fake_ipc_app.hpp"
#include "vorlaquin/testkit/temp_dir.hpp"

namespace {

using nlohmann::json;

void BM_McpActionToolCalls(benchmark::State& state) {
    vorlaquin::testkit::TempDir dir;
    vorlaquin::testkit::FakeAppServer app(dir / "mcp.sock", dir / "mcp.token",
                                          [](const std::string&, const json&) -> std::optional<json> {
                                              return json{{"result", {{"ok", true}}}};
                                          });
    vorlaquin::mcp::BridgeConfig config;
    config.data_dir = dir.path();
    config.endpoint = (dir / "mcp.sock").string();
    config.token_path = dir / "mcp.token";
    config.auto_launch = false;
    vorlaquin::mcp::AppBridge bridge(config);
    vorlaquin::mcp::ToolDef tool;
    tool.name = "move_project";
    tool.kind = vorlaquin::mcp::ToolKind::action;
    tool.action = "project.move";
    tool.renames = {{"projectId", "id"}};
    const json arguments = {{"projectId", "7"}, {"folderId", "f1"}};
    const int calls = 1000;
    for (auto _ : state) {
        for (int i = 0; i < calls; ++i) {
            auto reply = vorlaquin::mcp::run_action_tool(bridge, tool, arguments);
            if (!reply) state.SkipWithError(reply.error().display().c_str());
            benchmark::DoNotOptimize(reply);
        }
    }
    state.SetItemsProcessed(state.iterations() * calls);
}
BENCHMARK(BM_McpActionToolCalls)->Unit(benchmark::kMillisecond);

}  // namespace
