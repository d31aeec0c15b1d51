// The UI command table: which names are taken, how every argument kind is read and refused, the
// raw render command, the shell's own failures and the answer of a body that is not built yet.
#include <algorithm>

#include <nlohmann/json.hpp>

#include "support/ui_calls.hpp"
#include "ui_args.hpp"
#include "vorlaquin/testkit/nested_json.hpp"

namespace vorlaquin::desktop::testing {
namespace {

using nlohmann::json;

using Headers = std::vector<std::pair<std::string, std::string>>;

class UiCommandsTest : public UiCallFixture {
  protected:
    void SetUp() override {
        for (const char* name :
             {"get_board", "get_term", "import_preview", "search_store", "get_ratings",
              "get_analytics", "localize_estimate", "check_estimate", "get_pricing", "app_facts",
              "get_dashboard", "screenshot_render_put", "export_data"}) {
            commands.set_body(name, echo_body);
        }
    }

    // The arguments the body received, or the refusal's message.
    std::string outcome(const std::string& name, const json& args) {
        auto a = call_json(name, args);
        return a.ok ? json::parse(a.json).dump() : message_of(a);
    }
};

struct ReaderCase {
    std::string command;
    json args;
    std::string outcome;  // the body's arguments (JSON text) or the refusal's message
};

TEST_F(UiCommandsTest, ReadsAndRefusesEveryArgumentKind) {
    const ReaderCase cases[] = {
        {"get_board", {{"projectId", "  42  "}}, R"({"projectId":"42"})"},
        {"get_board", {{"projectId", "4 2"}}, R"("projectId" is not a valid id)"},
        {"get_board",
         {{"projectId", std::string(65, '7')}},
         R"("projectId" is longer than 64 characters)"},
        {"get_board", json::object(), R"("projectId" is required)"},
        {"get_board", {{"projectId", nullptr}}, R"("projectId" is required)"},
        {"get_board",
         {{"projectId", 42}},
         R"("projectId": invalid type: integer `42`, expected a string)"},
        {"get_term",
         {{"projectId", "1"}, {"keywordId", "2"}, {"market", "US"}},
         R"({"projectId":"1","keywordId":"2","market":"us"})"},
        {"get_term",
         {{"projectId", "1"}, {"keywordId", "2"}, {"market", "USA"}},
         R"("market" is longer than 2 characters)"},
        {"get_term",
         {{"projectId", "1"}, {"keywordId", "2"}, {"market", "U1"}},
         R"("market" must be a two-letter country code)"},
        {"get_term",
         {{"projectId", "1"}, {"keywordId", "2"}, {"market", "U"}},
         R"("market" must be a two-letter country code)"},
        {"search_store",
         {{"store", "apple"}, {"term", " chess "}, {"country", "de"}},
         R"({"store":"apple","term":"chess","country":"de"})"},
        {"search_store",
         {{"store", "apple"}, {"term", "chess"}, {"country", "de"}, {"limit", 4294967295u}},
         R"({"store":"apple","term":"chess","country":"de","limit":4294967295})"},
        {"search_store",
         {{"store", "apple"}, {"term", "chess"}, {"country", "de"}, {"limit", -1}},
         R"("limit": invalid value: integer `-1`, expected u32)"},
        {"search_store",
         {{"store", "Apple"}, {"term", "chess"}, {"country", "de"}},
         R"("store": unknown variant `Apple`, expected `apple` or `google`)"},
        {"search_store",
         {{"store", "apple"}, {"term", "chess"}, {"country", "de"}, {"limit", 4294967296u}},
         R"("limit": invalid value: integer `4294967296`, expected u32)"},
        {"search_store",
         {{"store", "apple"}, {"term", "chess"}, {"country", "de"}, {"limit", 1.0}},
         R"("limit": invalid type: floating point `1.0`, expected u32)"},
        {"search_store",
         {{"store", "apple"}, {"term", "chess"}, {"country", "de"}, {"limit", "5"}},
         R"("limit": invalid type: string "5", expected u32)"},
        {"search_store",
         {{"store", "apple"}, {"term", "chess"}, {"country", " gb "}},
         R"({"store":"apple","term":"chess","country":"gb"})"},
        {"search_store",
         {{"store", "apple"}, {"term", "chess"}, {"country", "\u00e9"}},
         R"("country" must be a two-letter country code)"},
        {"get_board", {{"projectId", "\u00e91"}}, R"("projectId" is not a valid id)"},
        {"get_board", {{"projectId", "   "}}, R"("projectId" is required)"},
        {"get_pricing",
         {{"projectId", "7"}, {"refresh", 1}},
         R"("refresh": invalid type: integer `1`, expected a boolean)"},
        {"app_facts",
         {{"store", "google"}, {"ids", {" a ", " a "}}, {"country", "fr"}},
         R"({"store":"google","ids":[" a "," a "],"country":"fr"})"},
        {"app_facts",
         {{"store", "google"}, {"ids", "a"}, {"country", "fr"}},
         R"("ids": invalid type: string "a", expected a sequence)"},
        {"get_ratings", {{"projectId", "7"}, {"days", nullptr}}, R"({"projectId":"7"})"},
        {"get_analytics", {{"projectId", "7"}}, R"("days" is required)"},
        {"localize_estimate", {{"projectId", "7"}}, R"({"projectId":"7"})"},
        {"localize_estimate", {{"projectId", "7"}, {"scope", nullptr}}, R"("scope" is required)"},
        {"check_estimate",
         {{"projectId", "7"}, {"markets", {"US", "x1"}}},
         R"("markets" must be a two-letter country code)"},
        {"check_estimate",
         {{"projectId", "7"}, {"markets", {"US", "de"}}, {"force", true}},
         R"({"projectId":"7","markets":["us","de"],"force":true})"},
        {"get_pricing",
         {{"projectId", "7"}, {"refresh", "yes"}},
         R"("refresh": invalid type: string "yes", expected a boolean)"},
        {"app_facts",
         {{"store", "google"}, {"ids", json::array()}, {"country", "fr"}},
         R"({"store":"google","ids":[],"country":"fr"})"},
        {"app_facts",
         {{"store", "google"}, {"ids", {"1", 2}}, {"country", "fr"}},
         R"("ids": invalid type: integer `2`, expected a string)"},
        {"export_data",
         {{"projectId", "7"}, {"what", "board"}, {"format", "CSV"}},
         R"("format": unknown variant `CSV`, expected one of `csv`, `xlsx`, `json`, `fastlane`)"},
        {"get_dashboard", {{"extra", 1}}, "{}"},
        {"import_preview",
         {{"fileName", " "}, {"content", ""}, {"format", "csv"}},
         R"("fileName" is required)"},
    };
    for (const auto& c : cases) {
        const std::string expected =
            c.outcome.starts_with("{") ? json::parse(c.outcome).dump() : c.outcome;
        EXPECT_EQ(outcome(c.command, c.args), expected) << c.command << " " << c.args.dump();
    }
}

TEST_F(UiCommandsTest, ImportContentIsReadUpTo20MiB) {
    const auto* spec = find_ui_command("import_preview");
    ASSERT_NE(spec, nullptr);
    const auto content = std::find_if(spec->args.begin(), spec->args.end(),
                                      [](const ArgSpec& a) { return a.name == "content"; });
    ASSERT_NE(content, spec->args.end());
    ASSERT_EQ(content->kind, ArgKind::data);
    const json exact(std::string(20971520, 'x'));
    const json over(std::string(20971521, 'x'));
    auto read = size_limited_string_arg("content", &exact, content->limit);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->size(), 20971520u);
    auto refused = size_limited_string_arg("content", &over, content->limit);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message, R"("content" is too large)");
}

TEST_F(UiCommandsTest, TakesExactlyTheNamesOfTheTable) {
    EXPECT_EQ(ui_command_specs().size(), 64u);
    for (const char* name : {"Get_Board", "get_board ", "get-board", "plugin:app|version"}) {
        bool taken = true;
        call(name, std::string("{}"), &taken);
        EXPECT_FALSE(taken) << name;
    }
}

TEST_F(UiCommandsTest, AnUnbuiltBodyAnswersNotAvailableYetAfterItsArguments) {
    auto refused = call_json("get_audit", json::object());
    EXPECT_EQ(message_of(refused), R"("projectId" is required)");
    auto a = call_json("get_audit", {{"projectId", "7"}});
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(json::parse(a.json),
              json({{"code", "unsupported"}, {"message", "get_audit is not available yet"}}));
}

TEST_F(UiCommandsTest, TheRawRenderChecksItsHeadersInOrderAndItsSize) {
    const Headers good = {{"x-project-id", "7"},
                          {"x-fingerprint", "f1"},
                          {"x-locale", "en-US"},
                          {"x-device", "iphone"},
                          {"x-slot", "3"}};
    auto with = [&](std::string_view name, std::optional<std::string> value) {
        RawPayload raw{"png", {}};
        for (const auto& [k, v] : good) {
            if (k != name) raw.headers.emplace_back(k, v);
        }
        if (value) raw.headers.emplace_back(std::string(name), *value);
        return raw;
    };
    struct Case {
        std::variant<std::string, RawPayload> payload;
        std::string message;
    };
    const Case cases[] = {
        {std::string(R"({"projectId":"7"})"), "send the PNG as raw bytes"},
        {with("x-slot", std::nullopt), "missing or bad header x-slot"},
        {with("x-slot", "3a"), "bad slot"},
        {with("x-slot", "4294967296"), "bad slot"},
        {with("x-project-id", std::string(65, '7')), "missing or bad header x-project-id"},
        {with("x-locale", "en\x01"), "missing or bad header x-locale"},
        {with("x-device", "iPhone"), "unknown device"},
        {RawPayload{std::string(render_max_bytes + 1, '\0'), with("", std::nullopt).headers},
         "the render is too large"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(message_of(call("screenshot_render_put", c.payload)), c.message) << c.message;
    }
    auto ok = call("screenshot_render_put", with("", std::nullopt));
    ASSERT_TRUE(ok.ok);
    EXPECT_EQ(json::parse(ok.json), json({{"projectId", "7"},
                                          {"fingerprint", "f1"},
                                          {"locale", "en-US"},
                                          {"device", "iphone"},
                                          {"slot", 3},
                                          {"data", "png"}}));
}

TEST_F(UiCommandsTest, TheShellsOwnFailuresAreJsonStrings) {
    auto raw = call("get_board", RawPayload{"bytes", {}});
    EXPECT_FALSE(raw.ok);
    EXPECT_EQ(json::parse(raw.json),
              "invalid args `projectId` for command `get_board`: command get_board expected a "
              "value for key projectId but the IPC call used a bytes payload");
    // A command without arguments does not mind the payload's form.
    EXPECT_TRUE(call("get_dashboard", RawPayload{"bytes", {}}).ok);

    managed.manage(nullptr);
    auto early = call_json("get_board", {{"projectId", "1"}});
    EXPECT_EQ(json::parse(early.json),
              "state not managed for field `state` on command `get_board`. You must call "
              "`.manage()` before using this command");
}

TEST_F(UiCommandsTest, ABodyThatThrowsAnswersInternalOnce) {
    commands.set_body("get_audit", [](const UiBodyContext&, const json&, UiReply) {
        throw std::runtime_error("boom");
    });
    auto a = call_json("get_audit", {{"projectId", "1"}});
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(json::parse(a.json)["code"], "internal");
    EXPECT_EQ(message_of(a), "get_audit failed: task panicked: boom");
}

TEST_F(UiCommandsTest, ARefusalWithBytesThatAreNotUtf8StillReachesThePage) {
    commands.set_body("get_audit", [](const UiBodyContext&, const json&, UiReply reply) {
        reply.fail(engine::api_error("not_found", "no file /tmp/\xff"));
    });
    auto a = call_json("get_audit", {{"projectId", "1"}});
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(message_of(a), "no file /tmp/\xEF\xBF\xBD");
}

// The window's `dispatch` with a body nested 255, 256 and more levels deep: within the limit the
// command reader names what it met, past it the body is refused whole, and nothing crashes.
TEST_F(UiCommandsTest, DispatchRefusesBodiesNestedPastTheLimit) {
    for (const bool objects : {false, true}) {
        for (const std::size_t depth : {255u, 256u, 257u, 100000u}) {
            SCOPED_TRACE(std::to_string(depth) + (objects ? " objects" : " arrays"));
            // The body and the command are two levels; the folder's name holds the rest.
            const std::string body = R"({"action":{"type":"folder.create","name":)" +
                                     testkit::nested_json(depth - 2, objects) + "}}";
            const auto a = call("dispatch", body);
            EXPECT_FALSE(a.ok);
            EXPECT_EQ(message_of(a), depth > 256 ? "JSON nesting is deeper than 256 levels"
                                                 : std::string("\"action\": invalid type: ") +
                                                       (objects ? "map" : "sequence") +
                                                       ", expected a string");
        }
    }
}

}  // namespace
}  // namespace vorlaquin::desktop::testing
