#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "vorlaquin/ai/codex.hpp"
#include "vorlaquin/testkit/fake_agent.hpp"
#include "vorlaquin/testkit/temp_dir.hpp"

namespace vorlaquin::ai {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCodexHelp =
    "Usage: codex exec [OPTIONS] [PROMPT]\n  --output-schema <FILE>\n  -o, --output-last-message "
    "<FILE>\n  --ephemeral\n  --skip-git-repo-check\n  --color <COLOR>\n  -i, --image <FILE>\n";

struct CodexRig {
    testkit::TempDir dir;
    testkit::FakeAgent fake{dir.path(), "codex"};
    fs::path runs = dir / "runs";
    std::shared_ptr<CodexProvider> provider;

    explicit CodexRig(CliProviderSettings settings = {}, EnvList snapshot = {}) {
        fs::create_directories(runs);
        settings.program_path = fake.program().string();
        snapshot.emplace_back("PATH", "/usr/bin:/bin");
        provider = std::make_shared<CodexProvider>(
            std::make_unique<CliProviderCore>(AiProviderId::codex, std::move(settings),
                                              DiscoveryContext{"", std::nullopt, "/nonexistent"},
                                              std::move(snapshot), system_process_runner()),
            runs);
        fake.set_answer_for("login", "Logged in using ChatGPT\n");
        fake.set_answer_for("exec", "");
    }
};

AiRequest codex_request() {
    AiRequest request;
    request.system = "Be exact.";
    request.prompt = "What is 2 + 3?";
    request.model = "gpt-5.5";
    request.effort = "high";
    request.timeout = std::chrono::seconds{20};
    request.schema = std::make_shared<const nlohmann::json>(nlohmann::json{{"type", "object"}});
    return request;
}

TEST(Codex, GoldenArgumentsWithEveryOptionOffered) {
    CodexRig rig;
    // "exec --help" and the run both start with "exec": the help text is what the run prints too,
    // so the answer comes from standard output when no last message was written.
    rig.fake.set_answer_for("exec", kCodexHelp);
    AiRequest request = codex_request();
    request.images = {AiImage{"image/jpeg", "jpg"}, AiImage{"image/png", "png"}};
    auto answer = rig.provider->run(request, {});
    ASSERT_TRUE(answer) << answer.error().detail;
    const std::string cwd = rig.fake.last_cwd();
    const std::vector<std::string> expected{
        "exec", "--sandbox", "read-only", "--skip-git-repo-check", "--ephemeral", "--color",
        "never", "-C", cwd, "-m", "gpt-5.5", "-c", "model_reasoning_effort=\"high\"",
        "--output-schema", cwd + "/output-schema.json", "-o", cwd + "/last-message.txt",
        "--image", cwd + "/image-1.jpg", "--image", cwd + "/image-2.png", "-"};
    EXPECT_EQ(rig.fake.last_args(), expected);
    EXPECT_EQ(rig.fake.last_cwd_file("output-schema.json"), R"({"type":"object"})");
    EXPECT_EQ(rig.fake.last_cwd_file("image-2.png"), "png");
    EXPECT_EQ(rig.fake.last_stdin(),
              "<instructions>\nBe exact.\n</instructions>\n\nWhat is 2 + 3?");
    EXPECT_TRUE(fs::is_empty(rig.runs));
}

TEST(Codex, APayPerUseSignInIsRefusedWithoutApiBilling) {
    CodexRig rig;
    rig.fake.set_answer_for("login", "Logged in using an API key - sk-***\n");
    auto answer = rig.provider->run(codex_request(), {});
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().kind, AiErrorKind::not_signed_in);
    EXPECT_EQ(answer.error().detail,
              "Codex is signed in with a pay-per-use API key. Sign in with your subscription, or "
              "allow API billing for this provider in Settings.");
}

TEST(Codex, LoginStatusTexts) {
    struct Case {
        const char* text;
        bool clean;
        bool signed_in;
        bool api_billing;
        bool hint;
    };
    const Case cases[] = {
        {"Not logged in", true, false, false, true},
        {"Logged in using ChatGPT", true, true, false, false},
        {"Logged in using an API key", false, true, true, false},
        {"something else", true, false, false, false},
        {"something else", false, false, false, true},
    };
    for (const Case& c : cases) {
        const CliAccountStatus status = read_codex_login_status(c.text, c.clean);
        EXPECT_EQ(status.signed_in, c.signed_in) << c.text;
        EXPECT_EQ(status.api_billing, c.api_billing) << c.text;
        EXPECT_EQ(status.detail.has_value(), c.hint) << c.text;
    }
}

TEST(Codex, ModelsFromTheListingElseTheCacheAndTheirEfforts) {
    testkit::TempDir codex_home;
    {
        std::ofstream(codex_home / "models_cache.json")
            << R"({"models":[{"slug":"b","priority":2},{"slug":"a","priority":1,
                 "supported_reasoning_levels":[{"effort":"low"},{"effort":"high"}]}]})";
    }
    CodexRig rig({}, EnvList{{"CODEX_HOME", codex_home.path().string()}});
    EXPECT_EQ(rig.provider->efforts(std::nullopt),
              (std::vector<std::string>{"minimal", "low", "medium", "high"}));
    rig.fake.set_answer_for("debug", "not json", 0);
    auto models = rig.provider->list_models({});
    ASSERT_TRUE(models);
    ASSERT_EQ(models->size(), 2u);
    EXPECT_EQ((*models)[0].id, "a");
    EXPECT_EQ(rig.provider->efforts(std::nullopt), (std::vector<std::string>{"low", "high"}));
    EXPECT_EQ(rig.provider->efforts("b"),
              (std::vector<std::string>{"minimal", "low", "medium", "high"}));
}

}  // namespace
}  // namespace vorlaquin::ai
