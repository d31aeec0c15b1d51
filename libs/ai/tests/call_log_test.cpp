#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "fake_provider.hpp"
#include "vorlaquin/ai/call_log.hpp"

namespace vorlaquin::ai {
namespace {

using std::chrono::milliseconds;

struct MemorySink final : AiCallSink {
    bool full_text = false;
    std::vector<AiCallRecord> records;
    bool keep_full_text() const override { return full_text; }
    void record(const AiCallRecord& r) override { records.push_back(r); }
};

class CallLogTest : public ::testing::Test {
  protected:
    // A provider that takes 1.5 s on the manual clock and then gives `result`.
    std::shared_ptr<CallLogProvider> wrap(Result<AiAnswer, AiError> result,
                                          std::optional<std::string> model = std::nullopt) {
        auto inner = std::make_shared<testing::ScriptedProvider>(
            AiProviderId::codex, [this, result](const AiRequest&) {
                clock_->advance(milliseconds{1500});
                return result;
            });
        return std::make_shared<CallLogProvider>(inner, std::move(model), sink_, clock_);
    }

    AiRequest request() {
        AiCallOptions options = default_call_options();
        options.project_id = 7;
        options.job_id = 9;
        return new_ai_request(options, "keywords.listing", "system", "prompt", {});
    }

    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    std::shared_ptr<MemorySink> sink_ = std::make_shared<MemorySink>();
};

TEST_F(CallLogTest, CancelledCallLeavesNoRecord) {
    const AiError cancelled{"cancelled", false, AiErrorKind::cancelled, AiProviderId::codex};
    EXPECT_EQ(wrap(unexpected(cancelled))->run(request(), {}).error(), cancelled);
    EXPECT_TRUE(sink_->records.empty());
}

TEST_F(CallLogTest, FullTextOffKeepsNoAnswerOrDetail) {
    AiAnswer answer;
    answer.text = "the answer";
    answer.input_tokens = 10;
    answer.output_tokens = 20;
    const UtcTime started = clock_->now();
    ASSERT_TRUE(wrap(answer, "gpt-5")->run(request(), {}));
    const AiError timeout{"no answer within 240s", false, AiErrorKind::timeout,
                          AiProviderId::codex};
    EXPECT_EQ(wrap(unexpected(timeout), "gpt-5")->run(request(), {}).error(), timeout);

    ASSERT_EQ(sink_->records.size(), 2u);
    const AiCallRecord& ok = sink_->records[0];
    EXPECT_EQ(ok.started_at, started);
    EXPECT_EQ(ok.duration_ms, 1500u);
    EXPECT_EQ(ok.provider, AiProviderId::codex);
    EXPECT_EQ(ok.model, "gpt-5");
    EXPECT_EQ(ok.task, "keywords.listing");
    EXPECT_EQ(ok.project_id, 7);
    EXPECT_EQ(ok.job_id, 9);
    EXPECT_EQ(ok.input_tokens, 10u);
    EXPECT_EQ(ok.output_tokens, 20u);
    EXPECT_EQ(ok.answer, std::nullopt);
    EXPECT_EQ(ok.error_kind, std::nullopt);

    const AiCallRecord& failed = sink_->records[1];
    EXPECT_EQ(failed.error_kind, AiErrorKind::timeout);
    EXPECT_EQ(failed.error_message, "Codex took too long to answer.");
    EXPECT_EQ(failed.error_detail, std::nullopt);
    EXPECT_EQ(failed.model, "gpt-5");
    EXPECT_EQ(failed.duration_ms, 1500u);
    EXPECT_EQ(failed.input_tokens, std::nullopt);
}

TEST_F(CallLogTest, FullTextOnKeepsRedactedCutTexts) {
    sink_->full_text = true;
    AiAnswer long_answer;
    long_answer.text = std::string(30000, 'a');
    ASSERT_TRUE(wrap(long_answer)->run(request(), {}));
    AiAnswer json_answer;
    json_answer.text = "ignored";
    json_answer.json =
        std::make_shared<const nlohmann::json>(nlohmann::json{{"k", "Bearer abcdefgh123"}});
    ASSERT_TRUE(wrap(json_answer)->run(request(), {}));
    const AiError invalid{"phrases: empty phrase; key sk-ant-0123456789", false,
                          AiErrorKind::invalid_output, AiProviderId::codex};
    ASSERT_FALSE(wrap(unexpected(invalid))->run(request(), {}));

    ASSERT_EQ(sink_->records.size(), 3u);
    EXPECT_EQ(sink_->records[0].answer, std::string(20000, 'a') + "\u2026");
    EXPECT_EQ(sink_->records[1].answer, R"({"k":"Bearer [redacted]"})");
    // The stored message never holds detail text.
    EXPECT_EQ(sink_->records[2].error_message,
              "Codex returned an answer we couldn't use, even after asking it to fix it.");
    EXPECT_EQ(sink_->records[2].error_detail, "phrases: empty phrase; key [redacted]");
}

TEST_F(CallLogTest, ModelComesFromAnswerRequestOrWrapper) {
    AiAnswer plain;
    AiAnswer reported;
    reported.model = "reported";
    AiRequest blank = request();
    blank.model = "  ";
    AiRequest named = request();
    named.model = "named";
    ASSERT_TRUE(wrap(plain, "configured")->run(blank, {}));
    ASSERT_TRUE(wrap(plain, "configured")->run(named, {}));
    ASSERT_TRUE(wrap(plain, "configured")->run(request(), {}));
    ASSERT_TRUE(wrap(reported, "configured")->run(blank, {}));
    ASSERT_EQ(sink_->records.size(), 4u);
    EXPECT_EQ(sink_->records[0].model, std::nullopt);
    EXPECT_EQ(sink_->records[1].model, "named");
    EXPECT_EQ(sink_->records[2].model, "configured");
    EXPECT_EQ(sink_->records[3].model, "reported");
}

TEST(ProviderStatus, DefaultStatusFollowsInstallationAndAccount) {
    auto provider = std::make_shared<testing::ScriptedProvider>(
        AiProviderId::grok, [](const AiRequest&) { return AiAnswer{}; });
    ProviderStatus none = provider->status({});
    EXPECT_FALSE(none.ready);
    ASSERT_TRUE(none.failure);
    EXPECT_EQ(none.failure->kind, AiErrorKind::not_installed);
    EXPECT_EQ(none.failure->detail, "no installation found");
    EXPECT_EQ(none.failure->provider, AiProviderId::grok);

    provider->installations = {{"/a/grok", std::nullopt, AiInstallSource::path},
                               {"/b/grok", std::nullopt, AiInstallSource::common_dir}};
    provider->account = CliAccountStatus{false, false, "run grok login"};
    ProviderStatus signed_out = provider->status({});
    EXPECT_EQ(signed_out.in_use, provider->installations.front());
    ASSERT_TRUE(signed_out.failure);
    EXPECT_EQ(signed_out.failure->kind, AiErrorKind::not_signed_in);
    EXPECT_EQ(signed_out.failure->detail, "run grok login");
    EXPECT_FALSE(signed_out.ready);

    provider->account = CliAccountStatus{true, false, std::nullopt};
    ProviderStatus ready = provider->status({});
    EXPECT_TRUE(ready.ready);
    EXPECT_EQ(ready.failure, std::nullopt);
    EXPECT_EQ(ready.installations.size(), 2u);
}

}  // namespace
}  // namespace vorlaquin::ai
