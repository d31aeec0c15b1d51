#include <gtest/gtest.h>

#include <map>

#include "vorlaquin/mcp/config.hpp"

namespace vorlaquin::mcp {
namespace {

using ConfigVars = std::map<std::string, std::string, std::less<>>;

EnvLookup config_env(ConfigVars vars) {
    return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
        auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

TEST(ConfigCommandLine, HelpWinsWhereverItStandsAndOtherArgumentsAreIgnored) {
    struct Case {
        std::vector<std::string> args;
        CommandLine expected;
    };
    const Case cases[] = {
        {{"--serve", "--help"}, CommandLine::help},
        {{"-V", "--help"}, CommandLine::help},
        {{"-h"}, CommandLine::help},
        {{"--version"}, CommandLine::version},
        {{"x", "-V"}, CommandLine::version},
        {{"--unknown"}, CommandLine::run},
        {{"--HELP"}, CommandLine::run},
        {{}, CommandLine::run},
    };
    for (const auto& c : cases) EXPECT_EQ(read_command_line(c.args), c.expected) << ::testing::PrintToString(c.args);
}

TEST(ConfigCommandLine, HelpTextHasElevenLinesWithAlignedDescriptions) {
    const auto text = help_text();
    EXPECT_EQ(text.size(), 527u);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 11);
    EXPECT_NE(text.find("\n  VORLAQUIN_NO_LAUNCH=1          never launch the app\n"), std::string::npos);
    EXPECT_EQ(text.rfind("vorlaquin-mcp 0.10.0 - MCP server for Vorlaquin (stdio).\n\n", 0), 0u);
}

TEST(ConfigCallTimeout, ParsesDigitsWithOneOptionalPlusAndNeverGoesBelowOneSecond) {
    using std::chrono::milliseconds;
    struct Case {
        std::string value;
        std::optional<milliseconds> expected;
    };
    const Case cases[] = {
        {"250", milliseconds(1000)},   {"+5000", milliseconds(5000)}, {"90001", milliseconds(90001)},
        {" 5000", std::nullopt},       {"-5", std::nullopt},          {"abc", std::nullopt},
        {"5000ms", std::nullopt},      {"++5", std::nullopt},         {"+", std::nullopt},
        {"99999999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_call_timeout(c.value), c.expected) << c.value;
}

TEST(ConfigEnvironment, ValuesThatDoNotCountKeepTheDefaults) {
    struct Case {
        std::string timeout;
        std::string no_launch;
        long long expected_ms;
        bool expected_launch;
    };
    const Case cases[] = {
        {"250", "1", 1000, false},     {" 5000", "true", 90000, false}, {"+5000", "yes", 5000, false},
        {"   ", "0", 90000, true},     {"-1", "no", 90000, true},       {"x", "TRUE", 90000, true},
        {"5000", " 1", 5000, true},
    };
    for (const auto& c : cases) {
        auto config = load_bridge_config(config_env(
            {{"VORLAQUIN_DATA_DIR", "/d"}, {"VORLAQUIN_MCP_CALL_TIMEOUT_MS", c.timeout}, {"VORLAQUIN_NO_LAUNCH", c.no_launch}}));
        ASSERT_TRUE(config);
        EXPECT_EQ(config->call_timeout.count(), c.expected_ms) << c.timeout;
        EXPECT_EQ(config->auto_launch, c.expected_launch) << c.no_launch;
        EXPECT_EQ(config->connect_timeout, std::chrono::seconds(30));
    }
}

TEST(ConfigEnvironment, DataFolderSocketAndTokenPaths) {
    auto moved = load_bridge_config(config_env({{"VORLAQUIN_DATA_DIR", "rel/data"}, {"VORLAQUIN_IPC_ENDPOINT", "/run/x.sock"},
                                                {"VORLAQUIN_APP_PATH", "/opt/app"}}));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->data_dir, std::filesystem::path("rel/data"));
    EXPECT_EQ(moved->endpoint, "/run/x.sock");
    EXPECT_EQ(moved->token_path, std::filesystem::path("rel/data/mcp.token"));
    EXPECT_EQ(moved->app_path, "/opt/app");

    auto fallback = load_bridge_config(config_env({{"VORLAQUIN_DATA_DIR", "   "}, {"HOME", "/home/u"}}));
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->data_dir, std::filesystem::path("/home/u/.local/share/com.vorlaquin.desktop"));
    EXPECT_EQ(fallback->endpoint, "/home/u/.local/share/com.vorlaquin.desktop/mcp.sock");
    EXPECT_EQ(fallback->home_dir, std::filesystem::path("/home/u"));
    EXPECT_FALSE(fallback->app_path);

    auto profile = load_bridge_config(config_env({{"VORLAQUIN_DATA_DIR", "/d"}, {"USERPROFILE", "/users/p"}}));
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->home_dir, std::filesystem::path("/users/p"));

    auto none = load_bridge_config(config_env({{"USERPROFILE", "/users/p"}}));
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), "vorlaquin-mcp: cannot locate the Vorlaquin data folder; set VORLAQUIN_DATA_DIR");
}

}  // namespace
}  // namespace vorlaquin::mcp
