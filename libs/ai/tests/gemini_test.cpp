#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "vorlaquin/ai/gemini.hpp"
#include "vorlaquin/testkit/fake_agent.hpp"
#include "vorlaquin/testkit/temp_dir.hpp"

namespace vorlaquin::ai {
namespace {

namespace fs = std::filesystem;

struct GeminiRig {
    testkit::TempDir dir;
    testkit::FakeAgent fake{dir.path(), "gemini"};
    fs::path runs = dir / "runs";
    fs::path home = dir / ".gemini";
    std::shared_ptr<GeminiProvider> provider;

    explicit GeminiRig(EnvList snapshot = {}, CliProviderSettings settings = {}) {
        fs::create_directories(runs);
        fs::create_directories(home);
        settings.program_path = fake.program().string();
        snapshot.emplace_back("PATH", "/usr/bin:/bin");
        provider = std::make_shared<GeminiProvider>(
            std::make_unique<CliProviderCore>(AiProviderId::gemini, std::move(settings),
                                              DiscoveryContext{"", std::nullopt, "/nonexistent"},
                                              std::move(snapshot), system_process_runner()),
            home, runs);
    }
    void sign_in() const { std::ofstream(home / "oauth_creds.json") << "{}"; }
};

AiRequest gemini_request(std::optional<std::string> model = std::nullopt) {
    AiRequest request;
    request.system = "Be exact.";
    request.prompt = "What is 2 + 3?";
    request.model = std::move(model);
    request.timeout = std::chrono::seconds{20};
    request.schema = std::make_shared<const nlohmann::json>(nlohmann::json::object());
    return request;
}

TEST(Gemini, RunsLockedDownWithThePromptOnStandardInput) {
    GeminiRig rig;
    rig.sign_in();
    rig.fake.set_answer("```json\n{\"answer\":\"5\"}\n```\n");
    auto answer = rig.provider->run(gemini_request("gemini-2.5-pro"), {});
    ASSERT_TRUE(answer) << answer.error().detail;
    EXPECT_EQ(answer->text, "```json\n{\"answer\":\"5\"}\n```\n");
    EXPECT_EQ(rig.fake.last_args(), (std::vector<std::string>{"-m", "gemini-2.5-pro"}));
    EXPECT_EQ(rig.fake.last_stdin(),
              "<instructions>\nBe exact.\n</instructions>\n\nWhat is 2 + 3?");
    const std::string settings = rig.fake.last_cwd_file(".gemini/settings.json");
    EXPECT_EQ(settings.size(), 198u);
    EXPECT_EQ(settings, kGeminiLockdown);
    EXPECT_TRUE(fs::is_empty(rig.runs));
}

TEST(Gemini, NoModelNoArgumentsAndAnEmptyKeyIsNoSignIn) {
    GeminiRig unsigned_rig(EnvList{{"GEMINI_API_KEY", ""}});
    auto refused = unsigned_rig.provider->run(gemini_request(), {});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, AiErrorKind::not_signed_in);
    EXPECT_EQ(refused.error().detail, "Run `gemini` once in Terminal and sign in with Google.");

    CliProviderSettings allowed;
    allowed.allow_api_billing = true;
    GeminiRig rig(EnvList{{"GEMINI_API_KEY", "g-key"}}, allowed);
    rig.fake.set_answer("ok");
    ASSERT_TRUE(rig.provider->run(gemini_request(), {}));
    EXPECT_TRUE(rig.fake.last_args().empty());
    EXPECT_EQ(rig.fake.last_env("GEMINI_API_KEY"), "g-key");
}

}  // namespace
}  // namespace vorlaquin::ai
