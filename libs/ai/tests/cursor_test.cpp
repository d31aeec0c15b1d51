#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

#include "vorlaquin/ai/cursor.hpp"
#include "vorlaquin/ai/run_dir.hpp"
#include "vorlaquin/testkit/fake_agent.hpp"
#include "vorlaquin/testkit/temp_dir.hpp"

namespace vorlaquin::ai {
namespace {

namespace fs = std::filesystem;

struct CursorRig {
    testkit::TempDir dir;
    testkit::FakeAgent fake{dir.path(), "cursor-agent"};
    fs::path runs = dir / "runs";
    std::shared_ptr<CursorProvider> provider;

    CursorRig() {
        fs::create_directories(runs);
        CliProviderSettings settings;
        settings.program_path = fake.program().string();
        provider = std::make_shared<CursorProvider>(
            std::make_unique<CliProviderCore>(AiProviderId::cursor, std::move(settings),
                                              DiscoveryContext{"", std::nullopt, "/nonexistent"},
                                              EnvList{{"PATH", "/usr/bin:/bin"}},
                                              system_process_runner()),
            runs);
        fake.set_answer_for("status", "\xe2\x9c\x93 Logged in as\n  ann@example.com  \n");
    }
};

AiRequest cursor_request(std::optional<std::string> model = std::nullopt) {
    AiRequest request;
    request.system = "Be exact.";
    request.prompt = "What is 2 + 3?";
    request.model = std::move(model);
    request.effort = "high";
    request.timeout = std::chrono::seconds{20};
    request.schema = std::make_shared<const nlohmann::json>(nlohmann::json::object());
    return request;
}

TEST(Cursor, RunsLockedDownAndReadsTheResult) {
    CursorRig rig;
    rig.fake.set_answer(R"({"type":"result","subtype":"success","result":"{\"answer\":\"5\"}"})");
    auto answer = rig.provider->run(cursor_request("sonnet-4"), {});
    ASSERT_TRUE(answer) << answer.error().detail;
    EXPECT_EQ(answer->text, R"({"answer":"5"})");
    EXPECT_EQ(rig.fake.last_args(), (std::vector<std::string>{"-p", "--output-format", "json",
                                                              "--model", "sonnet-4"}));
    EXPECT_EQ(rig.fake.last_cwd_file(".cursor/cli.json"), kCursorLockdown);
    EXPECT_EQ(rig.fake.last_stdin(),
              "<instructions>\nBe exact.\n</instructions>\n\nWhat is 2 + 3?");
    EXPECT_TRUE(fs::is_empty(rig.runs));
}

TEST(Cursor, AnErrorResultIsClassifiedAndTheAccountCacheKept) {
    CursorRig rig;
    rig.fake.set_answer(R"({"is_error":true,"result":"You've hit your usage limit"})");
    auto answer = rig.provider->run(cursor_request(), {});
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().kind, AiErrorKind::out_of_usage);
    EXPECT_EQ(answer.error().provider, AiProviderId::cursor);
    const std::size_t starts = rig.fake.starts();
    rig.fake.set_answer(R"({"result":"ok"})");
    ASSERT_TRUE(rig.provider->run(cursor_request(), {}));
    // The sign-in was remembered: only the run itself started.
    EXPECT_EQ(rig.fake.starts(), starts + 1);
}

TEST(Cursor, StatusTexts) {
    EXPECT_EQ(read_cursor_status("Logged in as\n ann@example.com \n").label, "ann@example.com");
    EXPECT_TRUE(read_cursor_status("Authenticated\n").signed_in);
    EXPECT_FALSE(read_cursor_status("Not logged in\n").signed_in);
    EXPECT_EQ(read_cursor_status("weird").detail, "Run `cursor-agent login` to sign in to Cursor.");
}

}  // namespace
}  // namespace vorlaquin::ai
