#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "action_test_support.hpp"
#include "commands_test_support.hpp"
#include "vorlaquin/engine/commands/gate.hpp"
#include "vorlaquin/testkit/temp_dir.hpp"

namespace vorlaquin::engine::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kHostSettings =
    "changes the AI binary path, how updates install or what the AI call log keeps";
const std::string kPayPerUseSwitch = "switches AI to pay-per-use API billing";
const std::string kPayPerUseModel = "changes the model or effort of pay-per-use API billing";

std::string refusal(std::string_view wire_name, std::string_view reason) {
    return std::string(wire_name) + " is only available in the Vorlaquin app, not to AI agents (" +
           std::string(reason) + "). Ask the user to do it in the app.";
}

// "" when the gate passes, else the refusal's code and message.
std::string gate(Engine& engine, const Action& action, CommandOrigin origin) {
    auto passed = agent_gate(engine, action, origin);
    return passed ? "" : passed.error().code + ": " + passed.error().message;
}

using AgentGateTest = CommandFixture;

TEST_F(AgentGateTest, RefusesAppOnlyCommandsToAgentsAndPassesThemFromTheApp) {
    struct Case {
        std::string_view command;
        std::string reason;  // empty: passes
    };
    const Case cases[] = {
        {R"({"type":"settings.save","settings":{"theme":"dark"}})", ""},
        {R"({"type":"settings.save","settings":{"theme":"dark","autoUpdate":false}})",
         kHostSettings},
        {R"({"type":"settings.save","settings":{"autoUpdate":null}})", kHostSettings},
        {R"({"type":"settings.save","settings":{"aiBinaryPath":"/bin/sh"}})", kHostSettings},
        {R"({"type":"settings.save","settings":{"updateChannel":"beta"}})", kHostSettings},
        {R"({"type":"settings.save","settings":{"aiLogFullText":true}})", kHostSettings},
        {R"({"type":"settings.save","settings":{"aiProvider":"openrouter"}})", kPayPerUseSwitch},
        {R"({"type":"settings.save","settings":{"aiProvider":{"anthropic_api":null}}})",
         kPayPerUseSwitch},
        {R"({"type":"settings.save","settings":{"aiProvider":"codex"}})", ""},
        {R"({"type":"settings.save","settings":{"aiProvider":null}})", ""},
        {R"({"type":"settings.save","settings":{"aiProvider":"nobody"}})", ""},
        {R"({"type":"settings.save","settings":{"aiEffort":"high","aiProvider":"anthropic_api"}})",
         kPayPerUseSwitch},
        {R"({"type":"settings.save","settings":{"aiModel":"m","aiProvider":"codex"}})", ""},
        {R"({"type":"settings.save","settings":{"aiModel":"m","aiProvider":"nobody"}})", ""},
        {R"({"type":"settings.save","settings":["autoUpdate"]})", ""},
        {R"({"type":"settings.save","settings":"autoUpdate"})", ""},
        {R"({"type":"ai.select","provider":"codex","path":"/usr/local/bin/codex"})",
         "pins an executable to run"},
        {R"({"type":"ai.select","provider":"codex","path":""})", "pins an executable to run"},
        {R"({"type":"ai.select","provider":"openrouter"})", kPayPerUseSwitch},
        {R"({"type":"ai.select","provider":"gemini","model":"pro"})", ""},
        {R"({"type":"ai.test","provider":"anthropic_api"})",
         "sends a billed request with the stored API key"},
        {R"({"type":"ai.test","provider":"ollama"})", ""},
        {R"({"type":"job.resume","jobId":"3"})", ""},
        {R"({"type":"job.resume","jobId":"3","provider":"codex"})", ""},
        {R"({"type":"job.resume","jobId":"3","provider":"anthropic_api"})",
         "switches a paused job to pay-per-use API billing"},
        {R"({"type":"job.resume","jobId":"3","provider":"openrouter"})",
         "switches a paused job to pay-per-use API billing"},
        {R"({"type":"ai.key.set","provider":"openrouter","key":"k"})", "changes a stored API key"},
        {R"({"type":"ai.key.clear","provider":"openrouter"})", "changes a stored API key"},
        {R"({"type":"ai.calls.clear"})", "deletes the AI call log"},
        {R"({"type":"alerts.channels.save","email":true,"digest":"daily"})",
         "changes where alerts are delivered"},
        {R"({"type":"reviews.reply","projectId":"1","reviewId":"2","text":"t"})",
         "posts a public reply on the store"},
        {R"({"type":"reviews.reply.delete","projectId":"1","reviewId":"2"})",
         "deletes a public reply on the store"},
        {R"({"type":"mcp.install","client":"codex"})", "changes AI client configuration files"},
        {R"({"type":"mcp.http.set","enabled":true})",
         "changes how agents can reach this app over the network"},
        {R"({"type":"updates.check"})", ""},
        {R"({"type":"updates.install"})", "installs software and restarts the app"},
        {R"({"type":"feedback.send","kind":"bug","message":"m","diagnostics":false})",
         "sends data to Vorlaquin support"},
        {R"({"type":"folder.create","name":"Games"})", ""},
    };
    for (const auto& c : cases) {
        const Action action = read_ok(c.command);
        const std::string expected =
            c.reason.empty() ? "" : "not_approved: " + refusal(action_wire_name(action), c.reason);
        EXPECT_EQ(gate(*engine_, action, CommandOrigin::agent), expected) << c.command;
        EXPECT_EQ(gate(*engine_, action, CommandOrigin::app), "") << c.command;
    }
}

TEST_F(AgentGateTest, RefusalMessageReadsInFull) {
    EXPECT_EQ(gate(*engine_, read_ok(R"({"type":"mcp.http.rotate"})"), CommandOrigin::agent),
              "not_approved: mcp.http.rotate is only available in the Vorlaquin app, not to AI "
              "agents (changes how agents can reach this app over the network). Ask the user to "
              "do it in the app.");
}

TEST_F(AgentGateTest, ModelChangeFollowsTheSavedProviderWhenThePatchNamesNone) {
    const Action model = read_ok(R"({"type":"settings.save","settings":{"aiModel":"x"}})");
    const Action effort = read_ok(R"({"type":"settings.save","settings":{"aiEffort":"low"}})");
    const Action with_codex =
        read_ok(R"({"type":"settings.save","settings":{"aiModel":"x","aiProvider":"codex"}})");
    EXPECT_EQ(gate(*engine_, model, CommandOrigin::agent), "");  // nothing saved yet

    save_settings({{"aiProvider", "anthropic_api"}});
    EXPECT_EQ(gate(*engine_, model, CommandOrigin::agent),
              "not_approved: " + refusal("settings.save", kPayPerUseModel));
    EXPECT_EQ(gate(*engine_, effort, CommandOrigin::agent),
              "not_approved: " + refusal("settings.save", kPayPerUseModel));
    EXPECT_EQ(gate(*engine_, with_codex, CommandOrigin::agent), "");
    EXPECT_EQ(gate(*engine_, model, CommandOrigin::app), "");

    save_settings({{"aiProvider", "claude_code"}});
    EXPECT_EQ(gate(*engine_, model, CommandOrigin::agent), "");
}

TEST_F(AgentGateTest, SettingsReadFailureEndsTheGateOnlyWhenTheSettingsAreNeeded) {
    db([](storage::Connection& conn) { return conn.execute_batch("DROP TABLE settings"); });
    auto refused =
        agent_gate(*engine_, read_ok(R"({"type":"settings.save","settings":{"aiModel":"x"}})"),
                   CommandOrigin::agent);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, "storage_error");
    EXPECT_EQ(gate(*engine_, read_ok(R"({"type":"settings.save","settings":{"theme":"dark"}})"),
                   CommandOrigin::agent),
              "");
}

TEST(PatchAiProvider, ReadsTheLastValueAsAnEnumeration) {
    EXPECT_EQ(patch_ai_provider(parse(R"({"theme":"dark"})")), PatchProvider(NoPatchProvider{}));
    EXPECT_EQ(patch_ai_provider(parse(R"(["aiProvider"])")), PatchProvider(NoPatchProvider{}));
    EXPECT_EQ(patch_ai_provider(parse(R"({"aiProvider":null})")),
              PatchProvider(UnreadablePatchProvider{}));
    EXPECT_EQ(patch_ai_provider(parse(R"({"aiProvider":8})")),
              PatchProvider(UnreadablePatchProvider{}));
    EXPECT_EQ(patch_ai_provider(parse(R"({"aiProvider":"grok"})")),
              PatchProvider(AiProviderId::grok));
    EXPECT_EQ(patch_ai_provider(parse(R"({"aiProvider":"codex","aiProvider":"openrouter"})")),
              PatchProvider(AiProviderId::openrouter));
    EXPECT_FALSE(is_pay_per_use(AiProviderId::antigravity));
    EXPECT_TRUE(is_pay_per_use(AiProviderId::anthropic_api));
}

// ---- the owner's confirmation

using OwnerConfirmationTest = CommandFixture;

TEST_F(OwnerConfirmationTest, TheOwnersAnswerDecides) {
    const ConfirmRequest request{"pricing.publish", "prices: 3 products"};
    host_->approve = true;
    EXPECT_TRUE(await_owner_confirmation(*engine_, request));
    EXPECT_EQ(host_->last_summary, "prices: 3 products");

    host_->approve = false;
    auto declined = await_owner_confirmation(*engine_, request);
    ASSERT_FALSE(declined);
    EXPECT_EQ(declined.error(),
              api_error("not_approved", "the user did not approve this publish in the app"));
}

TEST_F(OwnerConfirmationTest, ShutdownEndsTheWait) {
    host_->hold = true;
    std::thread stopper([this] {
        while (host_->confirmations.load() == 0) std::this_thread::sleep_for(1ms);
        engine_->request_shutdown();
    });
    auto stopped = await_owner_confirmation(*engine_, {"pricing.publish", "prices"});
    stopper.join();
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().code, "cancelled");
}

class ShortConfirmationTest : public CommandFixture {
  protected:
    ShortConfirmationTest() { confirm_timeout_ = 100ms; }
};

TEST_F(ShortConfirmationTest, NoAnswerInTimeIsARefusalAndALateYesChangesNothing) {
    host_->hold = true;
    const auto started = std::chrono::steady_clock::now();
    auto timed_out = await_owner_confirmation(*engine_, {"pricing.publish", "prices"});
    EXPECT_GE(std::chrono::steady_clock::now() - started, 100ms);
    ASSERT_FALSE(timed_out);
    EXPECT_EQ(timed_out.error(),
              api_error("not_approved",
                        "publish confirmation timed out in the app; nothing was published"));
    host_->answer(true);  // too late: the command has already failed
    EXPECT_EQ(host_->confirmations.load(), 1);
}

TEST(HeadlessConfirmation, WithoutADesktopEveryConfirmationIsDeclined) {
    EngineConfig config;
    config.db = memory_db();
    config.clock_override = std::make_shared<ManualClock>();
    auto engine = new_engine(std::move(config));
    ASSERT_TRUE(engine);
    auto refused = await_owner_confirmation(**engine, {"optimizer.publish", "listing"});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "the user did not approve this publish in the app");
}

// ---- the quoted approval

TEST(QuotedApproval, NeedsThreeCharactersAfterTrimming) {
    struct Case {
        std::optional<std::string> approval;
        bool passes;
    };
    const Case cases[] = {
        {std::nullopt, false},        {"", false},   {"  ok  ", false},
        {"\u00e9\u20ac", false},      {"yes", true}, {" \tyes\n", true},
        {"\u00e9\u00e9\u00e9", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(require_owner_approval(c.approval, kPublishingPricesChange).has_value(), c.passes)
            << c.approval.value_or("<none>");
    }
    EXPECT_EQ(require_owner_approval(std::nullopt, kPublishingPricesChange).error(),
              api_error("invalid_input",
                        "Publishing prices needs the owner's approval (quote it in `approval`)."));
    EXPECT_EQ(require_owner_approval("no", kDeletingProductPageChange).error().message,
              "Deleting a product page in App Store Connect needs the owner's approval (quote it "
              "in `approval`).");
    EXPECT_EQ(require_owner_approval(" ", kUploadingProductPagesChange).error().message,
              "Uploading product pages needs the owner's approval (quote it in `approval`).");
}

// ---- files named by agents

class AgentFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (auto name : {"Downloads", "Documents", "DownloadsOld", "elsewhere"}) {
            fs::create_directory(home_ / name);
        }
    }
    fs::path write(const fs::path& rel, std::string_view content = "phrase,volume\n") {
        const fs::path path = home_ / rel;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    ApiResult<AgentFile> check(const std::string& path) {
        return check_agent_file(home_.path().string(), path, kImportFileRule);
    }
    std::string error_of(const std::string& path) {
        auto got = check(path);
        return got ? "<accepted>" : got.error().code + ": " + got.error().message;
    }

    testkit::TempDir home_;
};

constexpr std::string_view kOutside =
    "path_not_allowed: for safety, agents can only use files in your Downloads / Desktop / "
    "Documents folders; move the file there (or import it from the app)";

TEST_F(AgentFileTest, AcceptsFilesInTheFoldersAndReadsThem) {
    const fs::path upper = write("Downloads/X.CSV", "a,b\n");
    auto got = check(upper.string());
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ(got->path, fs::canonical(upper));
    EXPECT_EQ(got->bytes, "a,b\n");
    EXPECT_TRUE(check(write("Documents/terms.backup.csv").string()));
    // A link from outside that points into Documents counts where it points.
    fs::create_symlink(write("Documents/in.csv"), home_ / "elsewhere/link.csv");
    auto linked = check((home_ / "elsewhere/link.csv").string());
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->path, fs::canonical(home_ / "Documents/in.csv"));
}

TEST_F(AgentFileTest, RefusesWhatLiesOutsideOrIsNotAFile) {
    fs::create_symlink("/etc/hosts", home_ / "Downloads/hosts.csv");
    fs::create_directory(home_ / "Downloads/folder.csv");
    const std::string missing = (home_ / "Downloads/missing.csv").string();
    const std::string dir = (home_ / "Downloads/folder.csv").string();
    EXPECT_EQ(error_of((home_ / "Downloads/hosts.csv").string()), kOutside);
    EXPECT_EQ(error_of(write("DownloadsOld/x.csv").string()), kOutside);
    EXPECT_EQ(error_of(write("elsewhere/x.csv").string()), kOutside);
    EXPECT_EQ(error_of("~/Downloads/x.csv"), "path_not_allowed: pass an absolute file path");
    EXPECT_EQ(error_of("Downloads/x.csv"), "path_not_allowed: pass an absolute file path");
    EXPECT_EQ(error_of(""), "path_not_allowed: pass an absolute file path");
    EXPECT_EQ(error_of(std::string("/tmp/a\0.csv", 11)),
              "path_not_allowed: pass an absolute file path");
    EXPECT_EQ(error_of(missing),
              "path_not_allowed: cannot access " + missing + ": No such file or directory");
    EXPECT_EQ(error_of(write("Downloads/.csv").string()),
              "path_not_allowed: only .csv, .tsv, .txt, .p8, .pem, .json files can be used");
    EXPECT_EQ(error_of(write("Downloads/notes.csv.").string()),
              "path_not_allowed: only .csv, .tsv, .txt, .p8, .pem, .json files can be used");
    EXPECT_EQ(error_of(write("Downloads/shot.png").string()),
              "path_not_allowed: only .csv, .tsv, .txt, .p8, .pem, .json files can be used");
    EXPECT_EQ(error_of(dir), "path_not_allowed: " + dir + " is not a file");
    EXPECT_EQ(check_agent_file(std::nullopt, "/x.csv", kImportFileRule).error(),
              api_error("path_not_allowed", "file access is unavailable (home folder unknown)"));
}

TEST_F(AgentFileTest, AFifoIsNotAFileAndIsNotWaitedOn) {
    const fs::path fifo = home_ / "Downloads/pipe.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(error_of(fifo.string()), "path_not_allowed: " + fifo.string() + " is not a file");
}

TEST_F(AgentFileTest, SizeLimitIsInclusive) {
    const fs::path exact = write("Downloads/exact.csv", "");
    fs::resize_file(exact, 20'971'520);
    auto got = check(exact.string());
    ASSERT_TRUE(got);
    EXPECT_EQ(got->bytes.size(), 20'971'520u);

    const fs::path over = write("Documents/over.csv", "");
    fs::resize_file(over, 20'971'521);
    EXPECT_EQ(error_of(over.string()),
              "invalid_input: " + over.string() + " is too large (20971521 bytes, max 20971520)");
}

TEST_F(AgentFileTest, ScreenshotRuleTakesImagesOnly) {
    const auto home = home_.path().string();
    EXPECT_TRUE(
        check_agent_file(home, write("Downloads/a.JPEG", "img").string(), kScreenshotImageRule));
    EXPECT_EQ(check_agent_file(home, write("Downloads/a.csv").string(), kScreenshotImageRule)
                  .error()
                  .message,
              "only .png, .jpg, .jpeg files can be used");
}

}  // namespace
}  // namespace vorlaquin::engine::testing
