#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "vorlaquin/ai/grok.hpp"
#include "vorlaquin/testkit/fake_agent.hpp"
#include "vorlaquin/testkit/temp_dir.hpp"

namespace vorlaquin::ai {
namespace {

namespace fs = std::filesystem;

// A Grok provider over the fake program, its configuration folder and run folders in a temp dir.
struct GrokRig {
    testkit::TempDir dir;
    testkit::FakeAgent fake{dir.path(), "grok"};
    fs::path runs = dir / "runs";
    fs::path home = dir / ".grok";
    std::shared_ptr<GrokProvider> provider;

    explicit GrokRig(EnvList snapshot = {}, CliProviderSettings settings = {}) {
        fs::create_directories(runs);
        fs::create_directories(home);
        settings.program_path = fake.program().string();
        snapshot.emplace_back("PATH", "/usr/bin:/bin");
        auto core = std::make_unique<CliProviderCore>(
            AiProviderId::grok, std::move(settings),
            DiscoveryContext{"", std::nullopt, "/nonexistent"}, std::move(snapshot),
            system_process_runner());
        provider = std::make_shared<GrokProvider>(std::move(core), home, runs);
    }
    void sign_in() const { std::ofstream(home / "auth.json") << "{}"; }
};

AiRequest grok_request(std::optional<std::string> model = std::nullopt) {
    AiRequest request;
    request.system = "Be exact.";
    request.prompt = "What is 2 + 3?";
    request.model = std::move(model);
    request.timeout = std::chrono::seconds{20};
    request.schema = std::make_shared<const nlohmann::json>(nlohmann::json::object());
    return request;
}

TEST(Grok, GoldenArgumentsPromptFileAndNoRunFolderLeft) {
    GrokRig rig;
    rig.sign_in();
    rig.fake.set_answer(R"({"text":"{\"answer\":\"5\"}"})");
    auto answer = rig.provider->run(grok_request("grok-4.6"), {});
    ASSERT_TRUE(answer) << answer.error().detail;
    EXPECT_EQ(answer->text, R"({"answer":"5"})");
    const std::string cwd = rig.fake.last_cwd();
    const std::vector<std::string> expected{
        "--output-format", "json", "--max-turns", "1", "--no-subagents", "--disable-web-search",
        "--no-auto-update", "--disallowed-tools", "run_terminal_cmd,Agent", "--cwd", cwd,
        "--deny", "Bash(*)", "--deny", "Edit(*)", "--deny", "Write(*)", "--deny", "Read(*)",
        "--deny", "Grep(*)", "--deny", "WebFetch(*)", "--deny", "MCPTool(*)", "-m", "grok-4.6",
        "-p", "--prompt-file", cwd + "/prompt.md"};
    EXPECT_EQ(rig.fake.last_args(), expected);
    EXPECT_EQ(rig.fake.last_cwd_file("prompt.md"),
              "<instructions>\nBe exact.\n</instructions>\n\nWhat is 2 + 3?");
    EXPECT_TRUE(fs::is_empty(rig.runs));
}

TEST(Grok, OutputWithoutATextMemberIsTheAnswerAndNoModelMeansNoFlag) {
    GrokRig rig;
    rig.sign_in();
    rig.fake.set_answer("plain words\n");
    auto answer = rig.provider->run(grok_request(), {});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->text, "plain words\n");
    const auto args = rig.fake.last_args();
    EXPECT_EQ(std::count(args.begin(), args.end(), "-m"), 0);
}

TEST(Grok, SignInStates) {
    struct Case {
        const char* name;
        EnvList env;
        bool file;
        bool signed_in;
        std::optional<std::string> label;
        bool api_billing;
    };
    const Case cases[] = {
        {"file and key", {{"XAI_API_KEY", "xai-1"}}, true, true, "xAI account", false},
        {"key only", {{"XAI_API_KEY", "xai-1"}}, false, true, "XAI_API_KEY", true},
        {"empty key", {{"XAI_API_KEY", ""}}, false, false, std::nullopt, false},
        {"nothing", {}, false, false, std::nullopt, false},
    };
    for (const Case& c : cases) {
        GrokRig rig(c.env);
        if (c.file) rig.sign_in();
        auto status = rig.provider->account_status({});
        ASSERT_TRUE(status) << c.name;
        EXPECT_EQ(status->signed_in, c.signed_in) << c.name;
        EXPECT_EQ(status->label, c.label) << c.name;
        EXPECT_EQ(status->api_billing, c.api_billing) << c.name;
    }
}

TEST(Grok, APayPerUseKeyIsRefusedUnlessAllowedAndThenPassedOn) {
    {
        GrokRig refused(EnvList{{"XAI_API_KEY", "xai-secret"}});
        auto answer = refused.provider->run(grok_request(), {});
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error().kind, AiErrorKind::not_signed_in);
        EXPECT_EQ(answer.error().detail,
                  "Grok Build is signed in with a pay-per-use API key. Sign in with your "
                  "subscription, or allow API billing for this provider in Settings.");
        EXPECT_EQ(refused.fake.starts(), 0u);
    }
    CliProviderSettings allowed;
    allowed.allow_api_billing = true;
    GrokRig rig(EnvList{{"XAI_API_KEY", "xai-secret"}, {"GROK_HOME", "/x"}}, allowed);
    rig.fake.set_answer(R"({"text":"ok"})");
    ASSERT_TRUE(rig.provider->run(grok_request(), {}));
    EXPECT_EQ(rig.fake.last_env("XAI_API_KEY"), "xai-secret");
    EXPECT_FALSE(rig.fake.last_env_has("GROK_HOME"));
}

TEST(Grok, AFailedRunIsClassified) {
    GrokRig rig;
    rig.sign_in();
    rig.fake.set_answer("", 1, "error: not authenticated, run grok login\n");
    auto answer = rig.provider->run(grok_request(), {});
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().provider, AiProviderId::grok);
    EXPECT_EQ(answer.error().kind, AiErrorKind::not_signed_in);
    EXPECT_TRUE(fs::is_empty(rig.runs));
}

}  // namespace
}  // namespace vorlaquin::ai
