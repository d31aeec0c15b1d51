#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdlib>
#include <future>

#include "jobs_test_support.hpp"
#include "vorlaquin/ai/redact.hpp"
#include "vorlaquin/ai/task_call.hpp"
#include "vorlaquin/engine/ai/ai_calls.hpp"
#include "vorlaquin/engine/ai/ai_keys.hpp"
#include "vorlaquin/engine/ai/ai_layer.hpp"
#include "vorlaquin/engine/ai/ai_tasks.hpp"
#include "vorlaquin/engine/job_control.hpp"
#include "vorlaquin/engine/provider_choice.hpp"
#include "vorlaquin/testkit/fake_claude.hpp"
#include "vorlaquin/testkit/fake_http_server.hpp"
#include "vorlaquin/testkit/temp_dir.hpp"

namespace vorlaquin::engine {
namespace {

using testing::kPatience;
using testing::kStart;

// Answers every request with {"answer": "<provider wire name>"}, after `failures` errors.
class AiTaskAnsweringProvider final : public AiProvider {
  public:
    AiTaskAnsweringProvider(AiProviderId id, std::vector<AiError> failures)
        : id_(id), failures_(std::move(failures)) {}
    AiProviderId id() const override { return id_; }
    bool capability_flag() const override { return true; }
    bool sees_images() const override { return true; }
    std::vector<ai::AiInstallation> find_installation() const override { return {}; }
    Result<ai::CliAccountStatus, AiError> account_status(std::stop_token) const override {
        return ai::CliAccountStatus{true, false, std::nullopt, std::nullopt};
    }
    Result<std::vector<ai::ModelEntry>, AiError> list_models(std::stop_token) const override {
        return std::vector<ai::ModelEntry>{};
    }
    std::vector<std::string> efforts(const std::optional<std::string>&) const override {
        return {};
    }
    Result<ai::AiAnswer, AiError> run(const ai::AiRequest&, std::stop_token) const override {
        const std::size_t n = calls_++;
        if (n < failures_.size()) return unexpected(failures_[n]);
        ai::AiAnswer answer;
        answer.text = nlohmann::json{{"answer", ai::provider_id_name(id_)}}.dump();
        return answer;
    }
    std::size_t calls() const { return calls_; }

  private:
    AiProviderId id_;
    std::vector<AiError> failures_;
    mutable std::atomic<std::size_t> calls_{0};
};

// The real AI layer's texts, with back ends that answer with their own name.
class AiTaskLayer final : public AiProviderServices {
  public:
    ApiResult<std::shared_ptr<AiProvider>> make_provider(const AiProviderSetup& setup) override {
        return std::shared_ptr<AiProvider>(
            std::make_shared<AiTaskAnsweringProvider>(setup.id, std::vector<AiError>{}));
    }
    std::string ai_error_message(const AiError& error) const override {
        return ai::ai_error_message(error);
    }
    std::optional<UtcTime> parse_limit_reset(std::string_view, UtcTime) const override {
        return std::nullopt;
    }
    std::string redact(std::string_view text, std::size_t max_chars) const override {
        return ai::redact(text, max_chars);
    }
};

const AiError kAiTaskLimit{"You've hit your limit", false, AiErrorKind::out_of_usage,
                           AiProviderId::claude_code};

ai::AnswerReader<std::string> ai_task_reader() {
    ai::AnswerReader<std::string> reader;
    reader.decode = [](const nlohmann::json& value) -> Result<std::string, std::string> {
        return value.value("answer", std::string());
    };
    return reader;
}

ai::AiRequest ai_task_request(const ai::AiCallOptions& options) {
    return ai::new_ai_request(options, "test", "s", "p",
                              nlohmann::json{{"type", "object"}, {"required", {"answer"}}});
}

class AiTaskInJobTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine_ = testing::make_engine(testing::memory_db(),
                                       {clock_, 1.0, 0, std::make_shared<AiTaskLayer>()});
        job_ = testing::start_running_job(*engine_);
        ASSERT_TRUE(with_db(*engine_, [&](storage::Connection& conn) {
            return storage::save_setting(conn, "app.settings",
                                         {{"aiProvider", "claude_code"}, {"aiFallback", false}},
                                         kStart);
        }));
    }
    // Runs one task call of the job on a Claude Code stand-in that is out of usage once.
    std::future<Result<std::string, AiError>> start_call(ai::AiClient& client) {
        options_ = job_ai_options(JobContext(*engine_, job_, stop_.get_token(), 7));
        return std::async(std::launch::async, [this, &client] {
            return ai::run_ai_task(client, pool_, ai_task_request(options_), ai_task_reader(),
                                   options_);
        });
    }
    std::shared_ptr<testing::HeldClock> clock_ = std::make_shared<testing::HeldClock>();
    std::shared_ptr<Engine> engine_;
    std::int64_t job_ = 0;
    std::stop_source stop_;
    ai::AiPool pool_{1};
    ai::AiCallOptions options_;
};

TEST_F(AiTaskInJobTest, UsageLimitPausesTheJobAndRetriesOnTheProviderPickedOnResume) {
    auto claude = std::make_shared<AiTaskAnsweringProvider>(AiProviderId::claude_code,
                                                            std::vector<AiError>{kAiTaskLimit});
    ai::AiClient client(claude);
    auto call = start_call(client);
    ASSERT_TRUE(clock_->wait_sleeps(1));
    EXPECT_EQ(testing::read_job_row(*engine_, job_).message,
              "Claude Code has reached its usage or rate limit for now. Paused until 22:43.");
    EXPECT_EQ(options_.job_id, job_);
    EXPECT_EQ(options_.project_id, 7);

    ASSERT_TRUE(resume_ai_pause(*engine_, std::to_string(job_), AiProviderId::codex));
    ASSERT_EQ(call.wait_for(kPatience), std::future_status::ready);
    auto answer = call.get();
    ASSERT_TRUE(answer) << answer.error().detail;
    EXPECT_EQ(*answer, "codex");
    EXPECT_EQ(claude->calls(), 1u);
    EXPECT_EQ(ai::current_provider(client)->id(), AiProviderId::codex);
    EXPECT_EQ(ai::ai_pool_status(pool_).in_use, 0u);
}

TEST_F(AiTaskInJobTest, StoppingThePausedJobEndsTheCallAsStopped) {
    ai::AiClient client(std::make_shared<AiTaskAnsweringProvider>(
        AiProviderId::claude_code, std::vector<AiError>{kAiTaskLimit}));
    auto call = start_call(client);
    ASSERT_TRUE(clock_->wait_sleeps(1));
    stop_.request_stop();
    ASSERT_EQ(call.wait_for(kPatience), std::future_status::ready);
    auto answer = call.get();
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().kind, AiErrorKind::cancelled);
    EXPECT_EQ(ai_error_to_api(answer.error()), api_error("cancelled", "stopped"));
    // The call's own cancellation followed the job's; cancelling a call never stops the job.
    EXPECT_TRUE(options_.cancel.stop_requested());
    auto other = job_ai_options(JobContext(*engine_, job_, std::stop_source().get_token()));
    other.cancel_link->cancel();
    EXPECT_TRUE(other.cancel.stop_requested());
}

TEST(AiErrorToApi, SetUpFailuresOfferTheAiSetUp) {
    struct Case {
        AiErrorKind kind;
        bool setup;
    };
    const Case cases[] = {
        {AiErrorKind::not_installed, true},     {AiErrorKind::not_signed_in, true},
        {AiErrorKind::model_unavailable, true}, {AiErrorKind::cli_outdated, true},
        {AiErrorKind::out_of_usage, false},     {AiErrorKind::timeout, false},
        {AiErrorKind::invalid_output, false},   {AiErrorKind::empty_answer, false},
        {AiErrorKind::provider_error, false},
    };
    for (const Case& c : cases) {
        const AiError error{"detail", false, c.kind, AiProviderId::codex};
        const ApiError api = ai_error_to_api(error);
        EXPECT_EQ(api.code, "ai_error");
        EXPECT_EQ(api.message, ai::ai_error_message(error));
        EXPECT_EQ(api.action, c.setup ? std::optional(ErrorAction::setup_ai) : std::nullopt);
        EXPECT_EQ(api.details, std::nullopt);
    }
}

// Sets an environment variable for the life of the object, then puts the old value back.
class AiTaskScopedEnv {
  public:
    AiTaskScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~AiTaskScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(AiConnectionTestEndToEnd, ClaudeCodeOnThePathAnswersAndLeavesOneCallRow) {
    testkit::TempDir bin;
    testkit::FakeClaude claude(bin.path());
    claude.set_auth(R"({"loggedIn": true, "authMethod": "claude.ai", "email": "a@b.c"})");
    claude.set_result(
        R"({"type":"result","subtype":"success","is_error":false,"result":"{\"answer\":\"5\"}",)"
        R"("usage":{"input_tokens":12,"output_tokens":3}})");
    const AiTaskScopedEnv path("PATH", bin.path().string() + ":/usr/bin:/bin");

    auto engine =
        testing::make_engine(testing::memory_db(), {nullptr, 1.0, 0, ai_layer_services()});
    ASSERT_TRUE(with_db(*engine, [&](storage::Connection& conn) {
        return storage::save_setting(
            conn, "app.settings", {{"aiProvider", "claude_code"}, {"aiFallback", false}}, kStart);
    }));
    auto chain = build_provider_chain(*engine, std::nullopt);
    ASSERT_TRUE(chain) << chain.error().message;
    const ai::ConnectionTest test = (*chain)->test_connection({});
    EXPECT_TRUE(test.ok) << (test.failure ? test.failure->detail : "");
    EXPECT_EQ(test.answer, "5");
    EXPECT_EQ(test.failure, std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(claude.last_cwd()));

    auto log = query_ai_calls(*engine, AiCallsQuery{});
    ASSERT_TRUE(log) << log.error().message;
    ASSERT_EQ(log->calls.size(), 1u);
    EXPECT_EQ(log->calls[0].task, "connection_test");
    EXPECT_EQ(log->calls[0].provider, AiProviderId::claude_code);
    EXPECT_EQ(log->calls[0].input_tokens, 12u);
    EXPECT_EQ(log->calls[0].error_kind, std::nullopt);
}

TEST(AiConnectionTestEndToEnd, AnthropicApiKeyFromTheKeychainReachesTheConfiguredServer) {
    testkit::FakeHttpServer server;
    server.enqueue("POST", "/v1/messages", testkit::fake_json(R"({"model":"claude-x",
        "stop_reason":"end_turn","content":[{"type":"text","text":"{\"answer\":\"5\"}"}],
        "usage":{"input_tokens":9,"output_tokens":2}})"));
    const std::string key = "sk-ant-" + std::string(32, 'k');

    auto keychain = std::make_shared<MemoryKeychain>();
    EngineConfig config;
    config.db = testing::memory_db();
    config.clock_override = std::make_shared<ManualClock>();
    config.pump_interval = std::chrono::hours(1);
    config.secrets = std::make_shared<KeychainSecretStore>(keychain);
    config.ai_providers = ai_layer_services();
    config.ai_endpoints.anthropic_base_url = server.base_url();
    auto made = new_engine(std::move(config));
    ASSERT_TRUE(made) << made.error().message;
    Engine& engine = **made;
    ASSERT_TRUE(set_ai_key(engine, AiProviderId::anthropic_api, key));
    ASSERT_TRUE(with_db(engine, [&](storage::Connection& conn) {
        return storage::save_setting(conn, "app.settings",
                                     {{"aiProvider", "anthropic_api"}, {"aiFallback", false}},
                                     kStart);
    }));

    auto chain = build_provider_chain(engine, std::nullopt);
    ASSERT_TRUE(chain) << chain.error().message;
    const ai::ConnectionTest test = (*chain)->test_connection({});
    EXPECT_TRUE(test.ok) << (test.failure ? test.failure->detail : "");
    EXPECT_EQ(test.answer, "5");

    ASSERT_EQ(server.request_count(), 1u);
    const auto sent = server.requests_to("/v1/messages");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].header("x-api-key"), key);
    auto log = query_ai_calls(engine, AiCallsQuery{});
    ASSERT_TRUE(log) << log.error().message;
    ASSERT_EQ(log->calls.size(), 1u);
    EXPECT_EQ(log->calls[0].task, "connection_test");
    EXPECT_EQ(log->calls[0].provider, AiProviderId::anthropic_api);
    EXPECT_EQ(log->calls[0].model, "claude-x");
    EXPECT_EQ(log->calls[0].input_tokens, 9u);
    EXPECT_EQ(log->calls[0].error_kind, std::nullopt);
}

}  // namespace
}  // namespace vorlaquin::engine
