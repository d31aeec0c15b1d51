#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

#include "vorlaquin/ai/opencode.hpp"
#include "vorlaquin/testkit/fake_agent.hpp"
#include "vorlaquin/testkit/temp_dir.hpp"

namespace vorlaquin::ai {
namespace {

namespace fs = std::filesystem;

struct OpenCodeRig {
    testkit::TempDir dir;
    testkit::FakeAgent fake{dir.path(), "opencode"};
    fs::path runs = dir / "runs";
    std::shared_ptr<OpenCodeProvider> provider;

    OpenCodeRig() {
        fs::create_directories(runs);
        CliProviderSettings settings;
        settings.program_path = fake.program().string();
        settings.effort = "high";
        provider = std::make_shared<OpenCodeProvider>(
            std::make_unique<CliProviderCore>(AiProviderId::opencode, std::move(settings),
                                              DiscoveryContext{"", std::nullopt, "/nonexistent"},
                                              EnvList{{"PATH", "/usr/bin:/bin"}},
                                              system_process_runner()),
            runs);
        fake.set_answer_for("auth", "Credentials ~/.local/share/opencode/auth.json\n"
                                    "  Anthropic oauth\n  OpenAI api key\n");
        fake.set_answer_for("run", "--standalone  run without a server\n");
    }
};

AiRequest opencode_request() {
    AiRequest request;
    request.system = "Be exact.";
    request.prompt = "What is 2 + 3?";
    request.model = "a/b";
    request.timeout = std::chrono::seconds{20};
    request.schema = std::make_shared<const nlohmann::json>(nlohmann::json::object());
    return request;
}

TEST(OpenCode, RunsWithTheLockedDownConfigurationAndJoinsTheEventTexts) {
    OpenCodeRig rig;
    // The run starts with "run" too, so its output follows the help text.
    rig.fake.set_answer_for("run", "--standalone\n"
                                   "{\"type\":\"text\",\"part\":{\"type\":\"text\",\"text\":\"{\\\"answer\\\":\"}}\n"
                                   "{\"type\":\"reasoning\",\"part\":{\"type\":\"reasoning\",\"text\":\"hm\"}}\n"
                                   "{\"type\":\"text\",\"part\":{\"text\":\"\\\"5\\\"}\"}}\r\n");
    auto answer = rig.provider->run(opencode_request(), {});
    ASSERT_TRUE(answer) << answer.error().detail;
    EXPECT_EQ(answer->text, R"({"answer":"5"})");
    EXPECT_EQ(rig.fake.last_args(), (std::vector<std::string>{"run", "--format", "json",
                                                              "--standalone", "--model",
                                                              "a/b#high"}));
    EXPECT_EQ(rig.fake.last_env("OPENCODE_CONFIG_CONTENT").size(), 273u);
    EXPECT_EQ(rig.fake.last_env("OPENCODE_CONFIG_CONTENT"), kOpenCodeConfig);
    EXPECT_EQ(rig.fake.last_env("OPENCODE_DISABLE_AUTOUPDATE"), "1");
    EXPECT_EQ(rig.fake.last_stdin(),
              "<instructions>\nBe exact.\n</instructions>\n\nWhat is 2 + 3?");
    EXPECT_TRUE(fs::is_empty(rig.runs));
}

TEST(OpenCode, EventFailuresAndPlainOutput) {
    struct Case {
        const char* out;
        std::string answer;
        std::optional<std::string> failure;
    };
    const Case cases[] = {
        {"{\"type\":\"error\",\"error\":{\"data\":{\"message\":\"quota\"}}}\n{\"text\":\"x\"}\n", "",
         "quota"},
        {"{\"error\":\"boom\"}\n", "", "boom"},
        {"{\"type\":\"error\"}\n", "", "unknown error"},
        {"plain answer\n", "plain answer\n", std::nullopt},
        {"{\"type\":\"message\",\"text\":\"hi\"}\n[1]\n", "hi", std::nullopt},
    };
    for (const Case& c : cases) {
        const OpenCodeEvents events = read_opencode_events(c.out);
        EXPECT_EQ(events.answer, c.answer) << c.out;
        EXPECT_EQ(events.failure, c.failure) << c.out;
    }
}

TEST(OpenCode, CredentialsModelsAndModelArguments) {
    OpenCodeRig rig;
    auto account = rig.provider->account_status({});
    ASSERT_TRUE(account);
    EXPECT_EQ(account->label, "2 connected provider(s)");
    EXPECT_FALSE(read_opencode_credentials("\n  \n").signed_in);
    rig.fake.set_answer_for("models", "anthropic/claude\nnot a model\nopenai/gpt 5\n");
    auto models = rig.provider->list_models({});
    ASSERT_TRUE(models);
    ASSERT_EQ(models->size(), 1u);
    EXPECT_EQ((*models)[0].id, "anthropic/claude");
    EXPECT_EQ(opencode_model_argument("a/b#low", "high"), "a/b#low");
    EXPECT_EQ(opencode_model_argument("", "high"), std::nullopt);
    EXPECT_EQ(opencode_model_argument("a/b", std::nullopt), "a/b");
}

}  // namespace
}  // namespace vorlaquin::ai
