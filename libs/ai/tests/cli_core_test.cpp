#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "vorlaquin/ai/cli_core.hpp"
#include "vorlaquin/testkit/temp_dir.hpp"

namespace vorlaquin::ai {
namespace {

namespace fs = std::filesystem;
using K = AiErrorKind;
using P = AiProviderId;

CliProviderCore core_with(EnvList snapshot, std::optional<std::string> home = "/Users/u",
                          CliProviderSettings settings = {}, P provider = P::claude_code) {
    return CliProviderCore(provider, std::move(settings), DiscoveryContext{"", home, "/"},
                           std::move(snapshot), system_process_runner());
}

std::optional<std::string> value_of(const EnvList& env, std::string_view name) {
    std::optional<std::string> found;
    int count = 0;
    for (const auto& [n, v] : env) {
        if (n == name) {
            found = v;
            ++count;
        }
    }
    EXPECT_LE(count, 1) << name;
    return found;
}

TEST(ChildEnvironment, SearchPathIsRebuilt) {
    const auto core = core_with({{"PATH", "/usr/bin:/usr/local/bin::/bin"}});
    EXPECT_EQ(value_of(child_environment(core, "/opt/homebrew/bin/claude", {}), "PATH"),
              "/opt/homebrew/bin:/Users/u/.local/bin:/usr/local/bin:/usr/bin:/bin");
    const auto bare = core_with({}, std::nullopt);
    EXPECT_EQ(value_of(child_environment(bare, "/x/claude", {}), "PATH"),
              "/x:/opt/homebrew/bin:/usr/local/bin");
    EXPECT_EQ(value_of(child_environment(core_with({}), std::nullopt, {}), "PATH"),
              "/Users/u/.local/bin:/opt/homebrew/bin:/usr/local/bin");
}

TEST(ChildEnvironment, AllowlistFixedValuesAndExtras) {
    const auto core = core_with({{"HOME", "/Users/u"},
                                 {"HTTPS_PROXY", "http://proxy:1"},
                                 {"https_proxy", "http://proxy:2"},
                                 {"ANTHROPIC_API_KEY", "sk-ant-app"},
                                 {"OPENAI_API_KEY", "sk-app"},
                                 {"TERM", "xterm-256color"},
                                 {"OLLAMA_HOST", "app:1"},
                                 {"home", "lower-case is another name"}});
    const EnvList env = child_environment(core, "/bin/claude",
                                          {{"OLLAMA_HOST", "extra:2"},
                                           {"ANTHROPIC_API_KEY", "sk-ant-extra"},
                                           {"AWS_SESSION_TOKEN", "t"},
                                           {"GROK_HOME", "/g"}});
    EXPECT_EQ(env, (EnvList{{"HOME", "/Users/u"},
                            {"HTTPS_PROXY", "http://proxy:1"},
                            {"https_proxy", "http://proxy:2"},
                            {"PATH", "/bin:/Users/u/.local/bin:/opt/homebrew/bin:/usr/local/bin"},
                            {"NO_COLOR", "1"},
                            {"TERM", "dumb"},
                            {"CI", "1"},
                            {"OLLAMA_HOST", "extra:2"},
                            {"GROK_HOME", "/g"}}));
    // A provider's own PATH comes last and wins.
    EXPECT_EQ(value_of(child_environment(core, "/bin/claude", {{"PATH", "/only"}}), "PATH"),
              "/only");
    EXPECT_EQ(kChildEnvAllowlist.size(), 42u);
    EXPECT_EQ(kChildEnvCredentials.size(), 9u);
}

TEST(RunCliProgram, ChildSeesOnlyItsEnvironment) {
    testkit::TempDir dir;
    const fs::path program = dir / "claude";
    std::ofstream(program) << "#!/bin/sh\nenv\n";
    fs::permissions(program, fs::perms(0755));
    CliProviderSettings settings;
    settings.program_path = program.string();
    const auto core = core_with({{"PATH", "/usr/bin:/bin"},
                                 {"ANTHROPIC_API_KEY", "sk-ant-secret-from-the-app"},
                                 {"TERM", "xterm-256color"},
                                 {"LANG", "C.UTF-8"}},
                                "/Users/u", settings);
    auto out = run_cli_program(core, CliRun{}, {});
    ASSERT_TRUE(out) << out.error().detail;
    EXPECT_EQ(out->stdout_text.find("ANTHROPIC_API_KEY"), std::string::npos);
    EXPECT_EQ(out->stdout_text.find("xterm"), std::string::npos);
    EXPECT_NE(out->stdout_text.find("TERM=dumb\n"), std::string::npos);
    EXPECT_NE(out->stdout_text.find("LANG=C.UTF-8\n"), std::string::npos);
}

TEST(RunCliProgram, StampsTheProviderOnRunnerErrors) {
    CliProviderSettings settings;
    settings.program_path = "/nonexistent/claude";
    const auto nothing =
        CliProviderCore(P::grok, settings, DiscoveryContext{"", std::nullopt, "/nonexistent"}, {},
                        system_process_runner());
    EXPECT_EQ(run_cli_program(nothing, CliRun{}, {}).error(),
              (AiError{"no installation found", false, K::not_installed, P::grok}));

    testkit::TempDir dir;
    const fs::path program = dir / "grok";
    std::ofstream(program) << "#!/bin/sh\nexec sleep 600\n";
    fs::permissions(program, fs::perms(0755));
    settings.program_path = program.string();
    const auto core =
        CliProviderCore(P::grok, settings, DiscoveryContext{}, {}, system_process_runner());
    std::stop_source stop;
    stop.request_stop();
    EXPECT_EQ(run_cli_program(core, CliRun{}, stop.get_token()).error(),
              (AiError{"cancelled", false, K::cancelled, P::grok}));
}

TEST(CheckSignIn, RefusesSignedOutAndUnallowedApiBilling) {
    const auto strict = core_with({});
    CliProviderSettings allow;
    allow.allow_api_billing = true;
    const auto lenient = core_with({}, "/Users/u", allow);
    EXPECT_EQ(check_sign_in(strict, {true, false, std::nullopt}), std::nullopt);
    EXPECT_EQ(check_sign_in(lenient, {true, true, std::nullopt}), std::nullopt);
    EXPECT_EQ(check_sign_in(strict, {true, true, std::nullopt}),
              (AiError{"Claude Code is signed in with a pay-per-use API key. Sign in with your "
                       "subscription, or allow API billing for this provider in Settings.",
                       false, K::not_signed_in, P::claude_code}));
    EXPECT_EQ(check_sign_in(strict, {false, false, std::nullopt})->detail, "not signed in");
    EXPECT_EQ(check_sign_in(strict, {false, false, ""})->detail, "");
    EXPECT_EQ(check_sign_in(strict, {false, false, "token sk-ant-0123456789"})->detail,
              "token [redacted]");
}

TEST(ClassifyCliFailure, KindFromKnownPhrases) {
    struct Case {
        std::optional<int> exit;
        const char* out;
        const char* err;
        K kind;
        const char* detail;
    };
    const Case cases[] = {
        {127, "claude: command not found", "", K::not_installed,
         "exit code 127: claude: command not found"},
        {127, "rate limit", "", K::not_installed, "exit code 127: rate limit"},
        {1, "", "Error: Rate limit exceeded", K::out_of_usage,
         "exit code 1: Error: Rate limit exceeded"},
        {1, "timed out", "usage limit", K::out_of_usage, "exit code 1: usage limit\ntimed out"},
        {1, "", "error: unknown option '--model'", K::cli_outdated,
         "exit code 1: error: unknown option '--model'"},
        {1, "", "MODEL NOT FOUND", K::model_unavailable, "exit code 1: MODEL NOT FOUND"},
        {1, "request 14290 failed", "", K::out_of_usage, "exit code 1: request 14290 failed"},
        {1, "", "Please run /login", K::not_signed_in, "exit code 1: Please run /login"},
        {1, "", "connection timeout", K::timeout, "exit code 1: connection timeout"},
        {std::nullopt, "", "", K::provider_error, ""},
        {1, "something odd", "", K::provider_error, "exit code 1: something odd"},
    };
    for (const Case& c : cases) {
        const AiError e = classify_cli_failure(P::codex, c.exit, c.out, c.err);
        EXPECT_EQ(e, (AiError{c.detail, false, c.kind, P::codex})) << c.out << "|" << c.err;
    }
}

}  // namespace
}  // namespace vorlaquin::ai
