#include <gtest/gtest.h>

#include "vorlaquin/mcp/methods.hpp"
#include "vorlaquin/mcp/stdio_server.hpp"
#include "vorlaquin/mcp/json_shape.hpp"
#include "vorlaquin/mcp/tool_call.hpp"

namespace vorlaquin::mcp {
namespace {

using nlohmann::json;

BridgeConfig methods_offline_config() {
    BridgeConfig config;
    config.data_dir = "/nonexistent-vorlaquin-test";
    config.endpoint = "/nonexistent-vorlaquin-test/mcp.sock";
    config.token_path = "/nonexistent-vorlaquin-test/mcp.token";
    config.auto_launch = false;
    return config;
}

json methods_call(const std::string& line) {
    AppBridge bridge(methods_offline_config());
    const auto reply = handle_line(line, bridge);
    return reply.empty() ? json() : json::parse(reply);
}

TEST(MethodsShape, RepliesByMessageShape) {
    struct Case {
        std::string line;
        std::string reply;  // empty: no reply
    };
    const Case cases[] = {
        {R"({"jsonrpc":"2.0","id":null,"method":"ping"})", R"({"id":null,"jsonrpc":"2.0","result":{}})"},
        {R"({"jsonrpc":"2.0","method":"ping"})", ""},
        {R"({"jsonrpc":"2.0","id":7})", R"({"error":{"code":-32600,"message":"missing method"},"id":7,"jsonrpc":"2.0"})"},
        {R"({"jsonrpc":"2.0"})", R"({"error":{"code":-32600,"message":"missing method"},"id":null,"jsonrpc":"2.0"})"},
        {R"({"jsonrpc":"1.0","id":3,"method":"ping"})",
         R"({"error":{"code":-32600,"message":"jsonrpc must be \"2.0\""},"id":3,"jsonrpc":"2.0"})"},
        {R"({"jsonrpc":"1.0","method":"ping"})", ""},
        {R"({"jsonrpc":"2.0","id":4,"result":{}})", ""},
        {R"({"jsonrpc":"2.0","id":5,"method":"nope"})",
         R"({"error":{"code":-32601,"message":"method not found: nope"},"id":5,"jsonrpc":"2.0"})"},
        {"[]", R"({"error":{"code":-32600,"message":"empty batch"},"id":null,"jsonrpc":"2.0"})"},
        {R"([{"jsonrpc":"2.0","id":1,"method":"ping"},{"jsonrpc":"2.0","method":"ping"},3,{"jsonrpc":"2.0","id":2,"method":"ping"}])",
         R"([{"id":1,"jsonrpc":"2.0","result":{}},{"error":{"code":-32600,"message":"expected a JSON-RPC object"},"id":null,"jsonrpc":"2.0"},{"id":2,"jsonrpc":"2.0","result":{}}])"},
        {R"([{"jsonrpc":"2.0","method":"ping"}])", ""},
        {R"({"jsonrpc":"2.0","id":6,"method":"tools/call","params":{}})",
         R"({"error":{"code":-32602,"message":"tools/call needs a tool name"},"id":6,"jsonrpc":"2.0"})"},
        {R"({"jsonrpc":"2.0","id":6,"method":"tools/call","params":{"name":"zzz"}})",
         R"({"error":{"code":-32602,"message":"unknown tool: zzz"},"id":6,"jsonrpc":"2.0"})"},
        {R"({"jsonrpc":"2.0","id":6,"method":"tools/call","params":{"name":"move_project","arguments":[]}})",
         R"({"error":{"code":-32602,"message":"arguments must be an object"},"id":6,"jsonrpc":"2.0"})"},
    };
    AppBridge bridge(methods_offline_config());
    for (const auto& c : cases) EXPECT_EQ(handle_line(c.line, bridge), c.reply) << c.line;
}

TEST(MethodsShape, ParseErrorsNeverQuoteTheText) {
    for (const std::string line : {"{", R"({"a":1} x)", "{\"secret\":", R"({"id":1E400})"}) {
        const auto reply = methods_call(line);
        EXPECT_EQ(reply["error"]["code"], -32700) << line;
        EXPECT_TRUE(reply["id"].is_null());
        const auto message = reply["error"]["message"].get<std::string>();
        EXPECT_EQ(message.rfind("parse error: ", 0), 0u);
        EXPECT_EQ(message.find("secret"), std::string::npos);
    }
    std::string deep(129, '[');
    deep += std::string(129, ']');
    EXPECT_EQ(methods_call(deep)["error"]["code"], -32700);
    std::string fine(128, '[');
    fine += std::string(128, ']');
    EXPECT_TRUE(methods_call(fine).is_array());  // parsed: a batch of one element that is no object
}

TEST(MethodsInitialize, NegotiatesAKnownVersionOrTheNewest) {
    struct Case {
        std::string params;
        std::string version;
    };
    const Case cases[] = {
        {R"({"protocolVersion":"2025-03-26"})", "2025-03-26"},
        {R"({"protocolVersion":"2024-11-05"})", "2024-11-05"},
        {R"({"protocolVersion":"2030-01-01"})", "2025-11-25"},
        {R"({"protocolVersion":20250326})", "2025-11-25"},
        {"null", "2025-11-25"},
    };
    for (const auto& c : cases) {
        auto reply = methods_call(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":)" + c.params + "}");
        const auto& result = reply["result"];
        EXPECT_EQ(result["protocolVersion"], c.version) << c.params;
        EXPECT_EQ(result["capabilities"], json::parse(R"({"tools":{"listChanged":false}})"));
        EXPECT_EQ(result["serverInfo"], json::parse(R"({"name":"vorlaquin","title":"Vorlaquin","version":"0.10.0"})"));
        const auto text = result["instructions"].get<std::string>();
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 40);
        EXPECT_NE(text.back(), '\n');
    }
}

TEST(MethodsToolsCall, TenSchemaErrorsReportTheFirstEightAsAToolError) {
    auto reply = methods_call(R"({"jsonrpc":"2.0","id":9,"method":"tools/call","params":{"name":"get_project_board","arguments":
        {"projectId":"p","markets":[1,2,3,4,5,6,7,8,9,10]}}})");
    const auto& result = reply["result"];
    EXPECT_EQ(result["isError"], true);
    const auto error = json::parse(result["content"][0]["text"].get<std::string>());
    EXPECT_EQ(error["error"]["code"], "invalid_input");
    EXPECT_EQ(error["hint"], "Fix the arguments and retry.");
    const auto message = error["error"]["message"].get<std::string>();
    std::size_t parts = 1;
    for (auto at = message.find("; "); at != std::string::npos; at = message.find("; ", at + 2)) ++parts;
    EXPECT_EQ(parts, 8u) << message;
}

TEST(MethodsToolsCall, SchemaErrorTextsCarryThePointerOfTheFailingValue) {
    auto reply = methods_call(R"({"jsonrpc":"2.0","id":9,"method":"tools/call","params":{"name":"get_term_detail","arguments":
        {"projectId":"p","keywordId":"k","market":"us","historyPoints":401}}})");
    const auto error = json::parse(reply["result"]["content"][0]["text"].get<std::string>());
    const auto message = error["error"]["message"].get<std::string>();
    EXPECT_EQ(message.rfind("/historyPoints: ", 0), 0u) << message;
}

TEST(MethodsToolsCall, AnUnreachableAppIsAToolErrorNotARpcError) {
    auto reply = methods_call(R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"move_project","arguments":{"projectId":"7","folderId":null}}})");
    EXPECT_EQ(reply["id"], 2);
    const auto& result = reply["result"];
    EXPECT_EQ(result["isError"], true);
    const auto error = json::parse(result["content"][0]["text"].get<std::string>());
    EXPECT_EQ(error["error"]["code"], "app_unavailable");
    EXPECT_EQ(error["error"]["message"],
              "the Vorlaquin app is not running (auto-launch is disabled). Open Vorlaquin and retry.");
}

TEST(MethodsResults, ToolResultWritesCompactSortedText) {
    EXPECT_EQ(tool_result(json("done"), false).dump(), R"({"content":[{"text":"\"done\"","type":"text"}],"isError":false})");
    EXPECT_EQ(tool_result(json{{"z", 1}, {"a", 2}}, true)["content"][0]["text"], R"({"a":2,"z":1})");
}

TEST(MethodsActions, ArgumentsBecomeTheActionRenamedWithTypeLast) {
    const auto& tools = tool_catalog();
    const auto& move = tools.tools()[*tools.find("move_project")];
    const auto action = tool_action(move, json::parse(R"({"projectId":"7","folderId":null,"type":"evil"})"));
    EXPECT_EQ(action.dump(), R"({"folderId":null,"id":"7","type":"project.move"})");
}

}  // namespace
}  // namespace vorlaquin::mcp
