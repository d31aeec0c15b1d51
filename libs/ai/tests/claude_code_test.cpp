#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <thread>

#include "vorlaquin/ai/claude_code.hpp"
#include "vorlaquin/testkit/fake_claude.hpp"
#include "vorlaquin/testkit/log_capture.hpp"
#include "vorlaquin/testkit/paths.hpp"
#include "vorlaquin/testkit/temp_dir.hpp"

namespace vorlaquin::ai {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using K = AiErrorKind;
using P = AiProviderId;

std::string claude_fixture(std::string_view name) {
    return testkit::read_source_file("libs/ai/tests/data/claude/" + std::string(name));
}

const char* const kClaudeDenied =
    "Bash,Edit,Write,MultiEdit,NotebookEdit,WebFetch,WebSearch,Task,Read,Glob,Grep";

// A Claude Code provider over the fake program, making its run folders under `runs`.
struct ClaudeRig {
    testkit::TempDir dir;
    testkit::FakeClaude fake{dir.path()};
    fs::path runs = dir / "runs";
    std::shared_ptr<ClaudeCodeProvider> provider;

    explicit ClaudeRig(CliProviderSettings settings = {}) {
        fs::create_directories(runs);
        settings.program_path = fake.program().string();
        auto core = std::make_unique<CliProviderCore>(
            P::claude_code, std::move(settings), DiscoveryContext{"", std::nullopt, "/nonexistent"},
            EnvList{{"PATH", "/usr/bin:/bin"}, {"ANTHROPIC_API_KEY", "sk-ant-never-passed-on"}},
            system_process_runner());
        provider = std::make_shared<ClaudeCodeProvider>(std::move(core), runs);
        fake.set_result(claude_fixture("result_ok.json"));
    }
    std::size_t print_runs() const {
        const auto starts = fake.starts();
        return static_cast<std::size_t>(std::count(starts.begin(), starts.end(), "-p"));
    }
    bool no_run_folder_left() const { return fs::is_empty(runs); }
};

AiRequest claude_request() {
    AiCallOptions options;
    options.model = "opus";
    options.effort = "high";
    return new_ai_request(options, "connection_test", "Be exact.", "What is 2 + 3?",
                          json{{"type", "object"}, {"required", {"answer"}}});
}

TEST(ClaudeAuthStatus, ReadsTheSignInStates) {
    struct Case {
        const char* name;
        std::string out;
        CliAccountStatus status;
    };
    const std::string hint = "Run `claude auth login` to sign in.";
    const Case cases[] = {
        {"plain error line",
         "error: unknown command 'auth'\n",
         {true, false, "this Claude Code version cannot report sign-in status", std::nullopt}},
        {"empty output",
         "",
         {true, false, "this Claude Code version cannot report sign-in status", std::nullopt}},
        {"broken JSON",
         "{\"loggedIn\": tr",
         {false, false, "could not read `claude auth status` output", std::nullopt}},
        {"subscription",
         claude_fixture("auth_subscription.json"),
         {true, false, std::nullopt, "ann@example.com (max)"}},
        {"API key",
         claude_fixture("auth_api_key.json"),
         {true, true, std::nullopt, "ann@example.com"}},
        {"cloud provider",
         R"({"loggedIn": true, "authMethod": "oauth", "apiProvider": "bedrock"})",
         {true, true, std::nullopt, std::nullopt}},
        {"unknown method",
         R"({"loggedIn": true, "authMethod": "magic"})",
         {true, false, std::nullopt, std::nullopt}},
        {"signed out keeps the label",
         R"({"loggedIn": false, "email": "a@b.c", "subscriptionType": "pro"})",
         {false, false, hint, "a@b.c (pro)"}},
        {"subscription without email",
         R"({"subscriptionType": "pro"})",
         {false, false, hint, std::nullopt}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read_claude_auth_status(c.out), c.status) << c.name;
    }
}

TEST(ClaudeResult, ReadsAnswersTokensAndFailures) {
    auto ok = read_claude_result({claude_fixture("result_ok.json"), "", 0});
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->text, R"({"answer": "5"})");
    ASSERT_TRUE(ok->json);
    EXPECT_EQ(*ok->json, (json{{"answer", "5"}}));
    EXPECT_EQ(ok->input_tokens, 115u);
    EXPECT_EQ(ok->output_tokens, 7u);
    EXPECT_EQ(ok->model, "claude-haiku-4");

    auto streamed = read_claude_result({claude_fixture("result_stream.jsonl"), "", 0});
    ASSERT_TRUE(streamed);
    EXPECT_EQ(streamed->text, "streamed");
    EXPECT_EQ(streamed->input_tokens, std::nullopt);
    EXPECT_EQ(streamed->output_tokens, 3u);

    auto prose = read_claude_result({"  just text\n", "", 0});
    ASSERT_TRUE(prose);
    EXPECT_EQ(prose->text, "  just text\n");

    struct Case {
        const char* name;
        RunOutput output;
        K kind;
    };
    const Case failures[] = {
        {"is_error with a limit", {claude_fixture("result_limit.json"), "", 0}, K::out_of_usage},
        {"subtype other than success",
         {R"({"subtype":"error_max_turns","result":"not logged in"})", "", 0},
         K::not_signed_in},
        {"not JSON after a failure", {"plain", "Invalid API key", 1}, K::not_signed_in},
        {"empty result text falls back to the output",
         {R"({"is_error":true,"result":"","note":"rate_limit"})", "", 1},
         K::out_of_usage},
    };
    for (const Case& c : failures) {
        auto got = read_claude_result(c.output);
        ASSERT_FALSE(got) << c.name;
        EXPECT_EQ(got.error().kind, c.kind) << c.name;
        EXPECT_EQ(got.error().provider, P::claude_code) << c.name;
    }
}

TEST(ClaudeCodeRun, GoldenArgumentsPromptOnStdinAndSystemPromptFile) {
    ClaudeRig rig;
    rig.fake.set_auth(claude_fixture("auth_subscription.json"));
    const AiRequest request = claude_request();
    auto reply = rig.provider->run(request, {});
    ASSERT_TRUE(reply) << reply.error().detail;
    EXPECT_EQ(*reply->json, (json{{"answer", "5"}}));

    const fs::path cwd = rig.fake.last_cwd();
    EXPECT_EQ(cwd.parent_path(), rig.runs);
    EXPECT_EQ(rig.fake.last_args(),
              (std::vector<std::string>{"-p",
                                        "--output-format",
                                        "json",
                                        "--system-prompt-file",
                                        (cwd / "system-prompt.md").string(),
                                        "--tools",
                                        "",
                                        "--disallowedTools",
                                        kClaudeDenied,
                                        "--no-session-persistence",
                                        "--disable-slash-commands",
                                        "--strict-mcp-config",
                                        "--mcp-config",
                                        R"({"mcpServers":{}})",
                                        "--permission-mode",
                                        "dontAsk",
                                        "--model",
                                        "opus",
                                        "--effort",
                                        "high",
                                        "--json-schema",
                                        R"({"required":["answer"],"type":"object"})"}));
    // The prompt travels only on standard input, the system prompt only in its file.
    for (const std::string& arg : rig.fake.last_args()) {
        EXPECT_EQ(arg.find("What is"), std::string::npos) << arg;
        EXPECT_EQ(arg.find("Be exact"), std::string::npos) << arg;
    }
    EXPECT_EQ(rig.fake.last_stdin(), "What is 2 + 3?");
    EXPECT_EQ(rig.fake.last_system_prompt(), "Be exact.");
    EXPECT_EQ(rig.fake.last_system_prompt_mode(), "600");
    EXPECT_EQ(rig.fake.last_cwd_files(), std::vector<std::string>{"system-prompt.md"});
    EXPECT_EQ(rig.fake.last_env("DISABLE_AUTOUPDATER"), "1");
    EXPECT_EQ(rig.fake.last_env("CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC"), "1");
    EXPECT_EQ(rig.fake.last_env("ANTHROPIC_API_KEY"), "");
    EXPECT_TRUE(rig.no_run_folder_left());

    // Help, version and the account are probed once; the second run starts the program once.
    ASSERT_TRUE(rig.provider->run(request, {}));
    EXPECT_EQ(rig.fake.starts(),
              (std::vector<std::string>{"auth", "--help", "--version", "-p", "-p"}));
}

TEST(ClaudeCodeRun, OldProgramGetsTheSystemPromptOnStdin) {
    ClaudeRig rig;
    std::string help = testkit::full_claude_help();
    help.erase(help.find("  --system-prompt-file"),
               help.find("  --model") - help.find("  --system-prompt-file"));
    help.erase(help.find("  --tools"), help.find("  --disallowedTools") - help.find("  --tools"));
    rig.fake.set_help(help);
    rig.fake.set_version("1.0.44 (Claude Code)\n");
    // An old program without `auth status` answers with a plain error line: taken as signed in.
    rig.fake.set_auth("error: unknown command 'auth'\n");
    testkit::LogCapture logs;
    AiRequest request = claude_request();
    request.model = "";
    request.effort.reset();
    ASSERT_TRUE(rig.provider->run(request, {}));
    EXPECT_EQ(rig.fake.last_stdin(),
              "<instructions>\nBe exact.\n</instructions>\n\nWhat is 2 + 3?");
    EXPECT_TRUE(rig.fake.last_cwd_files().empty());
    const auto args = rig.fake.last_args();
    EXPECT_EQ(std::count(args.begin(), args.end(), "--tools"), 0);
    EXPECT_EQ(std::count(args.begin(), args.end(), "--disallowedTools"), 1);
    EXPECT_EQ(std::count(args.begin(), args.end(), "--model"), 0);
    EXPECT_EQ(logs.with_message("Claude Code shows no --system-prompt-file support; sending the "
                                "system prompt on stdin, before the task")
                  .size(),
              1u);
}

TEST(ClaudeCodeRun, RefusesBeforeStartingTheProgram) {
    struct Case {
        const char* name;
        std::string auth;
        std::string help;
        bool image;
        K kind;
        const char* detail;
    };
    std::string no_input_format = testkit::full_claude_help();
    no_input_format.erase(
        no_input_format.find("  --input-format"),
        no_input_format.find("  --json-schema") - no_input_format.find("  --input-format"));
    const Case cases[] = {
        {"pay-per-use key", claude_fixture("auth_api_key.json"), testkit::full_claude_help(), false,
         K::not_signed_in,
         "Claude Code is signed in with a pay-per-use API key. Sign in with your subscription, "
         "or allow API billing for this provider in Settings."},
        {"signed out", R"({"loggedIn": false})", testkit::full_claude_help(), false,
         K::not_signed_in, "Run `claude auth login` to sign in."},
        {"help without --print", "", "Usage: claude [options]\n", false, K::provider_error,
         "could not verify the Claude Code CLI's capabilities (the `--help` probe failed or "
         "returned unexpected output), so it will not be run without tools; update Claude Code "
         "or choose another provider"},
        {"no way to turn tools off", "", "  -p, --print\n", false, K::provider_error,
         "this Claude Code version cannot be run without tools (no `--tools` or "
         "`--disallowedTools`); update Claude Code or choose another provider"},
        {"images without --input-format", "", no_input_format, true, K::provider_error,
         "this Claude Code version cannot take images; update it"},
    };
    for (const Case& c : cases) {
        ClaudeRig rig;
        rig.fake.set_auth(c.auth);
        rig.fake.set_help(c.help);
        AiRequest request = claude_request();
        if (c.image) request.images.push_back(AiImage{"image/png", "png"});
        auto reply = rig.provider->run(request, {});
        ASSERT_FALSE(reply) << c.name;
        EXPECT_EQ(reply.error(), (AiError{c.detail, false, c.kind, P::claude_code})) << c.name;
        EXPECT_EQ(rig.print_runs(), 0u) << c.name;
        EXPECT_TRUE(rig.no_run_folder_left()) << c.name;
    }
    // Allowing API billing lets the pay-per-use sign-in through.
    CliProviderSettings allow;
    allow.allow_api_billing = true;
    ClaudeRig lenient(allow);
    lenient.fake.set_auth(claude_fixture("auth_api_key.json"));
    EXPECT_TRUE(lenient.provider->run(claude_request(), {}));
}

TEST(ClaudeCodeRun, NoRunFolderIsLeftAfterFailureOrCancel) {
    ClaudeRig rig;
    rig.fake.set_result("", 1, "Error: rate limit exceeded");
    auto failed = rig.provider->run(claude_request(), {});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, K::out_of_usage);
    EXPECT_TRUE(rig.no_run_folder_left());
    // A run that did not exit cleanly makes the next run read the account again.
    rig.fake.set_result(claude_fixture("result_ok.json"));
    ASSERT_TRUE(rig.provider->run(claude_request(), {}));
    const auto starts = rig.fake.starts();
    EXPECT_EQ(std::count(starts.begin(), starts.end(), "auth"), 2);

    rig.fake.set_delay_seconds(30);
    std::stop_source stop;
    std::thread canceller([&] {
        while (rig.print_runs() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop.request_stop();
    });
    auto cancelled = rig.provider->run(claude_request(), stop.get_token());
    canceller.join();
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.error(), (AiError{"cancelled", false, K::cancelled, P::claude_code}));
    EXPECT_TRUE(rig.no_run_folder_left());
}

TEST(ClaudeCodeProvider, FixedAnswersAndAFreshAccountRead) {
    ClaudeRig rig;
    rig.fake.set_auth(claude_fixture("auth_subscription.json"));
    EXPECT_EQ(rig.provider->efforts(std::nullopt),
              (std::vector<std::string>{"low", "medium", "high", "xhigh", "max"}));
    const auto models = rig.provider->list_models({});
    ASSERT_TRUE(models);
    ASSERT_EQ(models->size(), 4u);
    EXPECT_EQ((*models)[3], (ModelEntry{"fable", "Fable (latest)", rig.provider->efforts({})}));
    EXPECT_EQ(rig.provider->account_status({})->label, "ann@example.com (max)");
    rig.fake.set_auth(R"({"loggedIn": false})");
    EXPECT_FALSE(rig.provider->account_status({})->signed_in);
    EXPECT_EQ(rig.fake.starts(), (std::vector<std::string>{"auth", "auth"}));
}

}  // namespace
}  // namespace vorlaquin::ai
