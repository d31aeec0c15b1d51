#include <gtest/gtest.h>

#include "vorlaquin/mcp/methods.hpp"
#include "vorlaquin/mcp/stdio_server.hpp"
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

ToolIndex methods_tools() {
    ToolSpec strict;
    strict.name = "strict_tool";
    strict.title = "Strict";
    strict.kind = ToolKind::custom;
    strict.input_schema = json::parse(R"({"type":"object","properties":{
        "a":{"type":"integer"},"b":{"type":"integer"},"c":{"type":"integer"},"d":{"type":"integer"},
        "e":{"type":"integer"},"f":{"type":"integer"},"g":{"type":"integer"},"h":{"type":"integer"},
        "i":{"type":"integer"},"j":{"type":"integer"},"days":{"type":"integer","maximum":90}},
        "required":["needed"]})");
    ToolSpec move;
    move.name = "move_project";
    move.kind = ToolKind::action;
    move.action = "project.move";
    move.renames = {{"projectId", "id"}};
    move.input_schema = json::object();
    return ToolIndex({strict, move});
}

json methods_call(const std::string& line) {
    AppBridge bridge(methods_offline_config());
    const auto tools = methods_tools();
    const auto reply = handle_line(line, bridge, tools);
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
    const auto tools = methods_tools();
    for (const auto& c : cases) EXPECT_EQ(handle_line(c.line, bridge, tools), c.reply) << c.line;
}

TEST(MethodsShape, ParseErrorsNeverQuoteTheText) {
    for (const std::string line : {"{", R"({"a":1} x)", "{\"secret\":"}) {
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
    auto reply = methods_call(R"({"jsonrpc":"2.0","id":9,"method":"tools/call","params":{"name":"strict_tool","arguments":
        {"a":"x","b":"x","c":"x","d":"x","e":"x","f":"x","g":"x","h":"x","i":"x","j":"x"}}})");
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
    auto reply = methods_call(R"({"jsonrpc":"2.0","id":9,"method":"tools/call","params":{"name":"strict_tool","arguments":{"days":400}}})");
    const auto error = json::parse(reply["result"]["content"][0]["text"].get<std::string>());
    const auto message = error["error"]["message"].get<std::string>();
    EXPECT_NE(message.find("/days: "), std::string::npos) << message;
    EXPECT_EQ(schema_error_text({"", "Missing required property 'needed'."}), "Missing required property 'needed'.");
    EXPECT_EQ(schema_error_text({"/keywords/0", "bad"}), "/keywords/0: bad");
}

TEST(MethodsToolsCall, AnUnreachableAppIsAToolErrorNotARpcError) {
    auto reply = methods_call(R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"move_project","arguments":null}})");
    EXPECT_EQ(reply["id"], 2);
    const auto& result = reply["result"];
    EXPECT_EQ(result["isError"], true);
    const auto error = json::parse(result["content"][0]["text"].get<std::string>());
    EXPECT_EQ(error["error"]["code"], "app_unavailable");
    EXPECT_EQ(error["error"]["message"],
              "the Vorlaquin app is not running (auto-launch is disabled). Open Vorlaquin and retry.");
}

TEST(MethodsResults, StripNullsKeepsArrayItemsAndEmptyObjects) {
    EXPECT_EQ(strip_nulls(json::parse(R"({"a":null,"b":[null,{"c":null,"d":1}],"e":{"f":null}})")),
              json::parse(R"({"b":[null,{"d":1}],"e":{}})"));
    for (const auto& same : {json(nullptr), json(0), json(""), json::array()}) EXPECT_EQ(strip_nulls(same), same);
}

TEST(MethodsResults, ToolResultWritesCompactSortedText) {
    EXPECT_EQ(tool_result(json("done"), false).dump(), R"({"content":[{"text":"\"done\"","type":"text"}],"isError":false})");
    EXPECT_EQ(tool_result(json{{"z", 1}, {"a", 2}}, true)["content"][0]["text"], R"({"a":2,"z":1})");
}

TEST(MethodsActions, ArgumentsBecomeTheActionRenamedWithTypeLast) {
    const auto tools = methods_tools();
    const auto& move = tools.tools()[*tools.find("move_project")];
    const auto action = build_action(move, json::parse(R"({"projectId":"7","folderId":null,"type":"evil"})"));
    EXPECT_EQ(action.dump(), R"({"folderId":null,"id":"7","type":"project.move"})");
}

TEST(MethodsActions, MarketArgumentsAreLowerCased) {
    EXPECT_EQ(normalize_arguments(json::parse(R"({"market":"US","markets":["US","DE",3],"country":"ÉS","store":"APPLE"})")),
              json::parse(R"({"market":"us","markets":["us","de",3],"country":"és","store":"APPLE"})"));
}

}  // namespace
}  // namespace vorlaquin::mcp
