#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

#include "vorlaquin/ai/antigravity.hpp"
#include "vorlaquin/ai/provider_factory.hpp"
#include "vorlaquin/testkit/fake_agent.hpp"
#include "vorlaquin/testkit/fake_http_server.hpp"
#include "vorlaquin/testkit/temp_dir.hpp"

namespace vorlaquin::ai {
namespace {

namespace fs = std::filesystem;

struct AgyRig {
    testkit::TempDir dir;
    testkit::FakeAgent fake{dir.path(), "agy"};
    fs::path runs = dir / "runs";
    std::shared_ptr<AntigravityProvider> provider;

    explicit AgyRig(std::string help) {
        fs::create_directories(runs);
        CliProviderSettings settings;
        settings.program_path = fake.program().string();
        provider = std::make_shared<AntigravityProvider>(
            std::make_unique<CliProviderCore>(AiProviderId::antigravity, std::move(settings),
                                              DiscoveryContext{"", std::nullopt, "/nonexistent"},
                                              EnvList{{"PATH", "/usr/bin:/bin"}},
                                              system_process_runner()),
            runs);
        fake.set_answer_for("--help", help);
    }
};

AiRequest agy_request() {
    AiRequest request;
    request.system = "Be exact.";
    request.prompt = "What is 2 + 3?";
    request.model = "gemini-3-pro";
    request.timeout = std::chrono::seconds{240};
    request.schema = std::make_shared<const nlohmann::json>(nlohmann::json::object());
    return request;
}

const char* const kAgyPrompt = "<instructions>\nBe exact.\n</instructions>\n\nWhat is 2 + 3?";

TEST(Antigravity, HelpWithStdinSendsThePromptOnStandardInput) {
    AgyRig rig("Usage: agy [options]\n  Reads the prompt from STDIN.\n  --print-timeout <d>\n");
    rig.fake.set_answer("{\"event\":\"start\"}\n{\"event\":\"result\",\"result\":{\"response\":\"5\"}}\n");
    auto answer = rig.provider->run(agy_request(), {});
    ASSERT_TRUE(answer) << answer.error().detail;
    EXPECT_EQ(answer->text, "5");
    EXPECT_EQ(rig.fake.last_args(),
              (std::vector<std::string>{"--output-format", "json", "--sandbox",
                                        "--disable-slash-commands", "--print-timeout", "270s",
                                        "--model", "gemini-3-pro"}));
    EXPECT_EQ(rig.fake.last_stdin(), kAgyPrompt);
    EXPECT_TRUE(fs::is_empty(rig.runs));
}

TEST(Antigravity, StreamJsonAndPromptFileModes) {
    {
        AgyRig rig("--input-format stream-json\n");
        rig.fake.set_answer(R"({"response":"ok"})");
        ASSERT_TRUE(rig.provider->run(agy_request(), {}));
        const nlohmann::ordered_json line{{"event", "user"},
                                          {"message", {{"content", kAgyPrompt}}}};
        EXPECT_EQ(rig.fake.last_stdin(), line.dump() + "\n");
    }
    AgyRig rig("--prompt-file <path>\n");
    rig.fake.set_answer(R"({"error":"quota exceeded, usage limit"})");
    auto answer = rig.provider->run(agy_request(), {});
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().kind, AiErrorKind::out_of_usage);
    const auto args = rig.fake.last_args();
    ASSERT_GE(args.size(), 2u);
    EXPECT_EQ(args[args.size() - 2], "--prompt-file");
    EXPECT_EQ(rig.fake.last_cwd_file("prompt.md"), kAgyPrompt);
    EXPECT_TRUE(fs::is_empty(rig.runs));
}

TEST(Antigravity, NoPrivateChannelIsRefusedBeforeAnyRun) {
    AgyRig rig("Usage: agy <prompt>\n");
    auto answer = rig.provider->run(agy_request(), {});
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().kind, AiErrorKind::provider_error);
    EXPECT_TRUE(answer.error().detail.starts_with("this Antigravity CLI lists no private way"));
    EXPECT_EQ(rig.fake.starts(), 1u);  // the help probe only
}

TEST(Antigravity, AMissingProgramIsNotInstalledSoAChainFallsThroughToOllama) {
    testkit::FakeHttpServer ollama;
    ollama.set_default("GET", "/api/tags", testkit::fake_json(R"({"models":[{"name":"qwen3:8b"}]})"));
    ollama.enqueue("POST", "/api/chat", testkit::fake_json(R"({"message":{"content":"{\"answer\":\"5\"}"}})"));
    testkit::TempDir empty;
    AiProviderSetup agy{AiProviderId::antigravity};
    agy.binary_path = (empty / "agy").string();
    auto agy_provider = make_provider(agy);
    auto status = agy_provider->account_status({});
    ASSERT_FALSE(status);
    // Only when no agy is found anywhere on this machine's search path.
    if (status.error().kind == AiErrorKind::not_installed) {
        EXPECT_EQ(status.error().detail, "no installation found");
        AiProviderSetup local{AiProviderId::ollama};
        local.base_url = ollama.base_url();
        ProviderChain chain({agy_provider, make_provider(local)}, std::make_shared<ProviderLimits>());
        auto answer = chain.run(agy_request(), {});
        ASSERT_TRUE(answer) << answer.error().detail;
        EXPECT_EQ(answer->text, R"({"answer":"5"})");
    }
}

}  // namespace
}  // namespace vorlaquin::ai
