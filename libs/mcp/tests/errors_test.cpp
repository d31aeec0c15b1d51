#include <gtest/gtest.h>

#include "vorlaquin/mcp/errors.hpp"

namespace vorlaquin::mcp {
namespace {

using nlohmann::json;

TEST(ErrorsToolResult, CodeMessageAndHintByVariant) {
    const std::string busy = "The app is busy. Call wait_for_jobs or get_overview and retry later.";
    const std::string fallback = "See the message for details.";
    struct Case {
        BridgeError error;
        json expected_error;
        std::string hint_start;
    };
    ApiError add_package{"not_found", "no package", "add_package", json{{"accountId", "a1"}}};
    ApiError connect{"not_found", "gone", "connect_console", std::nullopt};
    ApiError plain{"conflict", "exists", std::nullopt, std::nullopt};
    ApiError capital{"Conflict", "exists", std::nullopt, std::nullopt};
    const Case cases[] = {
        {BridgeError::ipc(-32601, "m"), {{"code", "ipc_32601"}, {"message", "m"}},
         "This Vorlaquin version does not support the operation; ask the owner to update the app."},
        {BridgeError::ipc(-32000, "m"), {{"code", "ipc_32000"}, {"message", "m"}}, fallback},
        {BridgeError::ipc(5, "m"), {{"code", "ipc_5"}, {"message", "m"}}, fallback},
        {BridgeError::app(add_package),
         {{"action", "add_package"}, {"code", "not_found"}, {"details", {{"accountId", "a1"}}}, {"message", "no package"}},
         "A Play Console account is connected but does not include this app's package."},
        {BridgeError::app(connect), {{"action", "connect_console"}, {"code", "not_found"}, {"message", "gone"}},
         "The id does not exist."},
        {BridgeError::app(plain), {{"code", "conflict"}, {"message", "exists"}}, "The item already exists"},
        {BridgeError::app(capital), {{"code", "Conflict"}, {"message", "exists"}}, fallback},
        {BridgeError::timeout("dispatch", 90),
         {{"code", "timeout"}, {"message", "Vorlaquin did not answer \"dispatch\" within 90s"}}, busy},
        {BridgeError::disconnected(), {{"code", "disconnected"}, {"message", "lost the connection to Vorlaquin"}},
         "The app closed the connection"},
        {BridgeError::unavailable("no app"), {{"code", "app_unavailable"}, {"message", "no app"}},
         "Ask the owner to open Vorlaquin"},
        {BridgeError::invalid_input("bad"), {{"code", "invalid_input"}, {"message", "bad"}}, "Fix the arguments and retry."},
        {BridgeError::internal("oops"), {{"code", "internal"}, {"message", "oops"}}, fallback},
    };
    for (const auto& c : cases) {
        const auto result = tool_error_result(c.error);
        EXPECT_EQ(result["error"], c.expected_error) << c.error.display();
        EXPECT_EQ(result["hint"].get<std::string>().rfind(c.hint_start, 0), 0u) << result["hint"];
        const auto text = result.dump();
        EXPECT_EQ(text.rfind("{\"error\":", 0), 0u);
        EXPECT_EQ(result.size(), 2u);
    }
}

TEST(ErrorsToolResult, DisplayTexts) {
    EXPECT_EQ(BridgeError::unavailable("r").display(), "Vorlaquin is not reachable: r");
    EXPECT_EQ(BridgeError::ipc(-5, "m").display(), "ipc error -5: m");
    EXPECT_EQ(BridgeError::app({"c", "m", std::nullopt, std::nullopt}).display(), "c: m");
    EXPECT_EQ(BridgeError::invalid_input("x").display(), "invalid input: x");
    EXPECT_EQ(BridgeError::internal("x").display(), "internal error: x");
}

TEST(ErrorsApiError, ReadsObjectsAndShortArraysOnly) {
    auto extra = read_api_error(json{{"code", "c"}, {"message", "m"}, {"hint", "h"}, {"action", nullptr}, {"details", nullptr}});
    ASSERT_TRUE(extra);
    EXPECT_EQ(extra->code, "c");
    EXPECT_FALSE(extra->action);
    EXPECT_FALSE(extra->details);
    auto pair = read_api_error(json::array({"not_found", "gone"}));
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->message, "gone");
    auto four = read_api_error(json::array({"c", "m", "replace_key", json{{"a", 1}}}));
    ASSERT_TRUE(four);
    EXPECT_EQ(four->action, "replace_key");
    EXPECT_EQ(four->details, (json{{"a", 1}}));
    const json unreadable[] = {json{{"code", 404}, {"message", "m"}}, json{{"code", "c"}},
                               json{{"code", "c"}, {"message", "m"}, {"action", 3}}, json::array({"c"}),
                               json::array({"a", "b", "c", "d", "e"}), json("text"), json(nullptr)};
    for (const auto& value : unreadable) EXPECT_FALSE(read_api_error(value)) << value;
}

}  // namespace
}  // namespace vorlaquin::mcp
