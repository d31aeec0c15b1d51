#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "fake_provider.hpp"
#include "vorlaquin/ai/task_call.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::ai {
namespace {

using nlohmann::json;
using K = AiErrorKind;
using P = AiProviderId;
using testing::ScriptedProvider;

AnswerReader<std::string> task_answer_reader() {
    AnswerReader<std::string> reader;
    reader.decode = [](const json& value) -> Result<std::string, std::string> {
        return value.value("answer", std::string());
    };
    return reader;
}

AiRequest task_request() {
    return new_ai_request(default_call_options(), "test", "s", "p",
                          json{{"type", "object"}, {"required", {"answer"}}});
}

// A provider failing with the scripted errors in turn, then answering `answer`.
std::shared_ptr<ScriptedProvider> task_provider(P id, std::vector<AiError> failures,
                                                std::string answer, int* calls) {
    return std::make_shared<ScriptedProvider>(
        id, [=](const AiRequest&) mutable -> Result<AiAnswer, AiError> {
            const auto n = static_cast<std::size_t>((*calls)++);
            if (n < failures.size()) return unexpected(failures[n]);
            AiAnswer reply;
            reply.text = json{{"answer", answer}}.dump();
            return reply;
        });
}

TEST(RunAiTask, RetriesATransientFailureOnce) {
    const AiError broken{"boom", false, K::provider_error, P::codex};
    struct Case {
        std::vector<AiError> failures;
        bool ok;
        int calls;
        std::size_t retry_logs;
    };
    const Case cases[] = {
        {{broken}, true, 2, 1},
        {{broken, broken}, false, 2, 1},
        {{AiError{"", false, K::empty_answer, P::codex}}, true, 2, 1},
        {{AiError{"slow", false, K::timeout, P::codex}}, false, 1, 0},
    };
    for (const Case& c : cases) {
        int calls = 0;
        AiClient client(task_provider(P::codex, c.failures, "ok", &calls));
        AiPool pool(1);
        testkit::LogCapture logs;
        auto got =
            run_ai_task(client, pool, task_request(), task_answer_reader(), default_call_options());
        EXPECT_EQ(got.has_value(), c.ok);
        if (!c.ok) {
            EXPECT_EQ(got.error(), c.failures.back());
        }
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(logs.with_message("AI request failed, trying once more").size(), c.retry_logs);
        EXPECT_EQ(ai_pool_status(pool).in_use, 0u);
    }
}

TEST(RunAiTask, UsageLimitGoesToThePauseHookWhichMaySwitchProvider) {
    const AiError limit{"resets soon", false, K::out_of_usage, P::claude_code};
    int claude_calls = 0;
    int codex_calls = 0;
    AiClient client(task_provider(P::claude_code, {limit}, "claude", &claude_calls));
    AiPool pool(1);
    std::vector<AiError> paused;
    AiCallOptions options = default_call_options();
    auto codex = task_provider(P::codex, {}, "codex", &codex_calls);
    options.pause_hook = [&](const AiError& e) -> Result<std::shared_ptr<AiProvider>, AiError> {
        paused.push_back(e);
        return std::shared_ptr<AiProvider>(codex);
    };
    auto got = run_ai_task(client, pool, task_request(), task_answer_reader(), options);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, "codex");
    EXPECT_EQ(paused, std::vector<AiError>{limit});
    EXPECT_EQ(current_provider(client), codex);

    // Without a hook the limit is the call's error; a hook's error ends the call.
    int calls = 0;
    AiClient plain(task_provider(P::claude_code, {limit}, "x", &calls));
    EXPECT_EQ(run_ai_task(plain, pool, task_request(), task_answer_reader(), default_call_options())
                  .error(),
              limit);
    options.pause_hook = [](const AiError&) -> Result<std::shared_ptr<AiProvider>, AiError> {
        return unexpected(AiError{"cancelled", false, K::cancelled, P::claude_code});
    };
    calls = 0;
    EXPECT_EQ(run_ai_task(plain, pool, task_request(), task_answer_reader(), options).error().kind,
              K::cancelled);
}

TEST(RunAiTask, GivingUpWhileWaitingForASlotIsCancelled) {
    int calls = 0;
    AiClient client(task_provider(P::codex, {}, "x", &calls));
    AiPool pool(1);
    auto held = acquire_ai_slot(pool, kNormalPriority, {});
    ASSERT_TRUE(held);
    std::stop_source stop;
    stop.request_stop();
    AiCallOptions options = default_call_options();
    options.cancel = stop.get_token();
    auto got = run_ai_task(client, pool, task_request(), task_answer_reader(), options);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().kind, K::cancelled);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(ai_pool_status(pool), (AiPoolStatus{1, 1, 0}));
}

TEST(RunAiTask, ARequestWithImagesFallsBackToTextOnce) {
    struct Case {
        K kind;
        bool text_retry;
    };
    const Case cases[] = {{K::invalid_output, true},
                          {K::model_unavailable, true},
                          {K::cli_outdated, true},
                          {K::timeout, false},
                          {K::not_signed_in, false}};
    for (const Case& c : cases) {
        std::vector<std::size_t> images_seen;
        auto provider = std::make_shared<ScriptedProvider>(
            P::claude_code, [&](const AiRequest& r) -> Result<AiAnswer, AiError> {
                images_seen.push_back(r.images.size());
                if (!r.images.empty())
                    return unexpected(AiError{"x", false, c.kind, P::claude_code});
                AiAnswer reply;
                reply.text = R"({"answer": "text"})";
                return reply;
            });
        AiClient client(provider);
        AiPool pool(1);
        AiRequest request = task_request();
        request.images.push_back(AiImage{"image/png", "png"});
        testkit::LogCapture logs;
        auto got = run_ai_task_falling_back_to_text(client, pool, request, task_answer_reader(),
                                                    default_call_options());
        EXPECT_EQ(got.has_value(), c.text_retry) << ai_error_kind_name(c.kind);
        EXPECT_EQ(images_seen.back(), c.text_retry ? 0u : 1u) << ai_error_kind_name(c.kind);
        EXPECT_EQ(logs.with_message("request with images failed; retrying with text only").size(),
                  c.text_retry ? 1u : 0u);
    }
}

TEST(ChildCancellation, FollowsItsParentButNotTheOtherWay) {
    std::stop_source job;
    ChildCancellation call(job.get_token());
    ChildCancellation other(job.get_token());
    call.cancel();
    EXPECT_TRUE(call.token().stop_requested());
    EXPECT_FALSE(job.stop_requested());
    EXPECT_FALSE(other.token().stop_requested());
    job.request_stop();
    EXPECT_TRUE(other.token().stop_requested());
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_TRUE(ChildCancellation(stopped.get_token()).token().stop_requested());
}

}  // namespace
}  // namespace vorlaquin::ai
