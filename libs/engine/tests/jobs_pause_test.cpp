#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "jobs_test_support.hpp"
#include "vorlaquin/engine/ai_pause.hpp"
#include "vorlaquin/engine/job_control.hpp"
#include "vorlaquin/engine/job_ctx.hpp"
#include "vorlaquin/netkit/net_error.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::engine {
namespace {

using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;
using testing::kPatience;
using testing::kStart;
using testing::make_engine;
using testing::memory_db;

const netkit::NetError kRefusal = netkit::NetError::blocked(429, seconds(300));

std::vector<std::string> messages(const std::vector<Job>& events) {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e.message.value_or(""));
    return out;
}

// ---- The job context

TEST(JobContextTest, SetJobMessageWritesOnlyTheMessageOfARunningJob) {
    auto engine = make_engine(memory_db(), {});
    const auto id = testing::start_running_job(*engine);
    JobContext ctx(*engine, id, {});
    ASSERT_TRUE(set_job_progress(ctx, 3, 10, "Checking us"));
    auto rx = engine->subscribe();
    ASSERT_TRUE(set_job_message(*engine, id, "Waiting for the store"));
    const JobRow row = testing::read_job_row(*engine, id);
    EXPECT_EQ(row.message, "Waiting for the store");
    EXPECT_EQ(row.done_units, 3u);
    EXPECT_EQ(row.total_units, 10u);
    EXPECT_EQ(messages(testing::job_events(rx, id)),
              (std::vector<std::string>{"Waiting for the store"}));
    EXPECT_TRUE(set_job_message(*engine, std::nullopt, "nobody"));

    const auto queued = enqueue_job(*engine, {tasks::AddAll{Store::apple}});
    ASSERT_TRUE(queued);
    ASSERT_TRUE(with_db(*engine, [&](storage::Connection& conn) {
        return storage::finish_job(conn, id, JobState::done, std::nullopt, engine->clock().now());
    }));
    struct Case {
        std::int64_t job;
        std::string code;
        std::string message;
    };
    const std::vector<Case> cases = {
        {queued->id, "conflict", "job " + std::to_string(queued->id) + " is queued"},
        {id, "conflict", "job " + std::to_string(id) + " is done"},
        {999, "not_found", "job 999 not found"},
    };
    for (const Case& c : cases) {
        auto result = set_job_message(*engine, c.job, "late");
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code, c.code);
        EXPECT_EQ(result.error().message, c.message);
    }
    EXPECT_EQ(testing::read_job_row(*engine, id).message, "Waiting for the store");
}

TEST(JobContextTest, CopiesShareWarningAndPauseCounters) {
    auto engine = make_engine(memory_db(), {});
    const auto id = testing::start_running_job(*engine);
    JobContext ctx(*engine, id, {});
    const JobContext copy = ctx;
    EXPECT_FALSE(job_warning(ctx));
    ASSERT_TRUE(job_warn(copy, "de: no results"));
    ASSERT_TRUE(job_warn(ctx, "fr: no results"));
    EXPECT_EQ(job_warning(ctx), "de: no results \u00B7 fr: no results");
    EXPECT_EQ(testing::read_job_row(*engine, id).message, "de: no results \u00B7 fr: no results");
    ASSERT_TRUE(pause_for_store_throttling(copy, kRefusal));
    EXPECT_EQ(ctx.store_pause_count().load(), 1u);
}

TEST(JobContextTest, WarningsAppendOnceAndShowAsTheMessage) {
    auto engine = make_engine(memory_db(), {});
    const auto id = testing::start_running_job(*engine);
    JobContext ctx(*engine, id, {});
    testkit::LogCapture logs;
    // Each step: the warning given, then the text the job shows.
    const std::vector<std::pair<std::string, std::string>> steps = {
        {"de-DE failed", "de-DE failed"},
        {"fr-FR failed", "de-DE failed \u00B7 fr-FR failed"},
        {"de", "de-DE failed \u00B7 fr-FR failed"},
        {"fr-FR failed", "de-DE failed \u00B7 fr-FR failed"},
        {"", "de-DE failed \u00B7 fr-FR failed"},
    };
    for (const auto& [warning, shown] : steps) {
        ASSERT_TRUE(job_warn(ctx, warning)) << warning;
        EXPECT_EQ(job_warning(ctx), shown) << warning;
        EXPECT_EQ(testing::read_job_row(*engine, id).message, shown) << warning;
    }
    const auto lines = logs.with_message("job warning");
    ASSERT_EQ(lines.size(), steps.size());
    EXPECT_EQ(lines[0].target, "engine::jobs::ctx");
    EXPECT_EQ(lines[0].level, LogLevel::warn);
    EXPECT_EQ(*lines[0].field("job"), std::to_string(id));
    EXPECT_EQ(*lines[0].field("warning"), "de-DE failed");
}

TEST(JobContextTest, AWarningOutsideAJobIsKeptButWritesNoRow) {
    auto engine = make_engine(memory_db(), {});
    const auto id = testing::start_running_job(*engine);
    const auto before = testing::read_job_row(*engine, id).message;
    JobContext ctx(*engine, std::nullopt, {});
    ASSERT_TRUE(job_warn(ctx, ""));
    EXPECT_EQ(job_warning(ctx), "");
    ASSERT_TRUE(job_warn(ctx, "one"));
    EXPECT_EQ(job_warning(ctx), "one");
    EXPECT_EQ(testing::read_job_row(*engine, id).message, before);
}

TEST(JobContextTest, SleepsAreBoundedAndEndWhenTheJobStops) {
    auto clock = std::make_shared<ManualClock>(kStart);
    auto engine = make_engine(memory_db(), {clock});
    std::stop_source stop;
    JobContext ctx(*engine, 1, stop.get_token());
    ASSERT_TRUE(job_sleep_until(ctx, kStart - minutes(1)));
    ASSERT_TRUE(job_sleep_until(ctx, clock->now() + std::chrono::years(40)));
    EXPECT_EQ(clock->sleeps(), (std::vector<milliseconds>{milliseconds(0), seconds(946'080'000)}));
    stop.request_stop();
    auto stopped = job_sleep_until(ctx, clock->now() + minutes(1));
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error(), cancelled_error());
    EXPECT_EQ(stopped.error().message, "stopped");
}

// ---- Store throttling

TEST(StoreThrottlingTest, FourPausesThenTheJobGivesUp) {
    struct Case {
        double scale;
        std::vector<milliseconds> pauses;
    };
    const std::vector<Case> cases = {
        {1.0, {minutes(5), minutes(15), minutes(30), minutes(30)}},
        {0.001, {milliseconds(300), milliseconds(900), milliseconds(1800), milliseconds(1800)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        auto clock = std::make_shared<ManualClock>(kStart);
        auto engine = make_engine(memory_db(), {clock, c.scale});
        const auto id = testing::start_running_job(*engine);
        JobContext ctx(*engine, id, {});
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(pause_for_store_throttling(ctx, kRefusal));
        EXPECT_EQ(clock->sleeps(), c.pauses);
        auto fifth = pause_for_store_throttling(ctx, kRefusal);
        ASSERT_FALSE(fifth);
        EXPECT_EQ(fifth.error(),
                  api_error("rate_limited",
                            "The store keeps throttling requests: blocked by remote (HTTP 429); "
                            "pause for 300s"));
        EXPECT_EQ(clock->sleeps().size(), 4u);
        EXPECT_EQ(engine->store_pauses.with([](auto& p) { return p.size(); }), 0u);
        EXPECT_FALSE(job_paused_until(ctx));
    }
}

TEST(StoreThrottlingTest, PauseMessageTellsTheLocalTimeOfDay) {
    // The pause ends at 23:58:59 UTC.
    const UtcTime now = std::chrono::sys_days{std::chrono::year_month_day{
                            std::chrono::year(2024), std::chrono::March, std::chrono::day(5)}} +
                        std::chrono::hours(23) + minutes(53) + seconds(59);
    const std::vector<std::pair<std::int32_t, std::string>> cases = {
        {0, "Paused until 23:58"},
        {3600, "Paused until 00:58"},
        {-5 * 3600, "Paused until 18:58"},
        {5 * 3600 + 1800, "Paused until 05:28"},
    };
    for (const auto& [offset, message] : cases) {
        SCOPED_TRACE(offset);
        auto engine = make_engine(memory_db(), {std::make_shared<ManualClock>(now), 1.0, offset});
        const auto id = testing::start_running_job(*engine);
        auto rx = engine->subscribe();
        ASSERT_TRUE(pause_for_store_throttling(JobContext(*engine, id, {}), kRefusal));
        const auto events = testing::job_events(rx, id);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].message, message);
        EXPECT_EQ(events[0].paused_until, now + minutes(5));
    }
}

TEST(StoreThrottlingTest, ASecondRefusalJoinsTheRunningPause) {
    auto clock = std::make_shared<testing::HeldClock>();
    auto engine = make_engine(memory_db(), {clock, 0.001});
    const auto id = testing::start_running_job(*engine);
    JobContext ctx(*engine, id, {});
    auto rx = engine->subscribe();

    auto first =
        std::async(std::launch::async, [&] { return pause_for_store_throttling(ctx, kRefusal); });
    ASSERT_TRUE(clock->wait_sleeps(1));
    const UtcTime until = kStart + milliseconds(300);
    EXPECT_EQ(job_paused_until(ctx), until);
    EXPECT_EQ(job_view(*engine, testing::read_job_row(*engine, id))->paused_until, until);
    auto second =
        std::async(std::launch::async, [&] { return pause_for_store_throttling(ctx, kRefusal); });
    ASSERT_TRUE(clock->wait_sleeps(2));
    EXPECT_EQ(clock->sleeps(), (std::vector<milliseconds>{milliseconds(300), milliseconds(300)}));
    clock->release(milliseconds(300));
    EXPECT_TRUE(first.get());
    EXPECT_TRUE(second.get());
    EXPECT_FALSE(job_paused_until(ctx));
    EXPECT_EQ(engine->store_pauses.with([](auto& p) { return p.size(); }), 0u);
    // One pause counted and announced.
    EXPECT_EQ(ctx.store_pause_count().load(), 1u);
    EXPECT_EQ(messages(testing::job_events(rx, id)),
              (std::vector<std::string>{"Paused until 22:13"}));
}

TEST(StoreThrottlingTest, StoppingTheJobEndsItsPause) {
    auto clock = std::make_shared<testing::HeldClock>();
    auto engine = make_engine(memory_db(), {clock});
    const auto id = testing::start_running_job(*engine);
    std::stop_source stop;
    JobContext ctx(*engine, id, stop.get_token());
    auto paused =
        std::async(std::launch::async, [&] { return pause_for_store_throttling(ctx, kRefusal); });
    ASSERT_TRUE(clock->wait_sleeps(1));
    stop.request_stop();
    auto result = paused.get();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), cancelled_error());
    EXPECT_EQ(engine->store_pauses.with([](auto& p) { return p.size(); }), 0u);
}

TEST(StoreThrottlingTest, OutsideAJobARefusalIsFinal) {
    auto clock = std::make_shared<ManualClock>(kStart);
    auto engine = make_engine(memory_db(), {clock});
    JobContext ctx(*engine, std::nullopt, {});
    auto result = pause_for_store_throttling(ctx, kRefusal);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, "rate_limited");
    EXPECT_TRUE(clock->sleeps().empty());
    EXPECT_FALSE(job_paused_until(ctx));
}

// ---- AI pause

const AiError kClaudeLimit{"You've hit your limit", false, AiErrorKind::out_of_usage,
                           AiProviderId::claude_code};

AiError limit_resetting_at(UtcTime reset) {
    AiError error = kClaudeLimit;
    error.detail = "resets_at " +
                   std::to_string(std::chrono::floor<seconds>(reset).time_since_epoch().count());
    return error;
}

class AiPauseTest : public ::testing::Test {
  protected:
    std::shared_ptr<Engine> engine_with(std::shared_ptr<Clock> clock, double scale = 1.0) {
        db_ = memory_db();
        return make_engine(db_, {std::move(clock), scale, 0, ai_});
    }
    storage::DbHandle db_;
    std::shared_ptr<testing::FakeAiProviders> ai_ = std::make_shared<testing::FakeAiProviders>();
};

TEST_F(AiPauseTest, WaitsUntilTheResetOrHalfAnHourThenRetries) {
    struct Case {
        std::string name;
        AiError error;
        double scale;
        milliseconds wait;
        std::optional<UtcTime> resets_at;
        std::string resumes_at_text;  // kStart is 22:13:20 UTC
    };
    const std::vector<Case> cases = {
        {"reset in 10 minutes", limit_resetting_at(kStart + minutes(10)), 1.0,
         minutes(10) + seconds(60), kStart + minutes(10), "22:24"},
        {"reset already passed", limit_resetting_at(kStart - minutes(5)), 1.0, seconds(60),
         kStart - minutes(5), "22:14"},
        {"no reset named", kClaudeLimit, 1.0, minutes(30), std::nullopt, "22:43"},
        {"no reset named, scaled", kClaudeLimit, 0.001, milliseconds(1800), std::nullopt, "22:13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto clock = std::make_shared<ManualClock>(kStart);
        auto engine = engine_with(clock, c.scale);
        const auto id = testing::start_running_job(*engine);
        auto rx = engine->subscribe();
        testkit::LogCapture logs;

        auto retry = pause_for_ai_limit(AiPauseHook(JobContext(*engine, id, {})), c.error);
        ASSERT_TRUE(retry);
        EXPECT_FALSE(retry->provider);
        EXPECT_EQ(clock->sleeps(), (std::vector<milliseconds>{c.wait}));
        const UtcTime resumes_at = kStart + c.wait;
        const auto events = testing::job_events(rx, id);
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].message,
                  "Claude Code has reached its usage or rate limit for now. "
                  "Paused until " +
                      c.resumes_at_text + ".");
        ASSERT_TRUE(events[0].ai_pause);
        EXPECT_EQ(*events[0].ai_pause,
                  (AiPauseView{AiProviderId::claude_code,
                               "Claude Code has reached its usage or rate limit for now.",
                               c.resets_at, resumes_at}));
        EXPECT_EQ(events[1].message, "Trying the AI again");
        EXPECT_FALSE(events[1].ai_pause);
        EXPECT_EQ(engine->ai_pauses.with([](auto& p) { return p.size(); }), 0u);
        EXPECT_EQ(logs.with_message("AI out of usage: job paused").size(), 1u);
    }
}

TEST_F(AiPauseTest, CallsOutsideAJobAndBeyondTwelvePausesFailAtOnce) {
    auto clock = std::make_shared<ManualClock>(kStart);
    auto engine = engine_with(clock);
    auto outside =
        pause_for_ai_limit(AiPauseHook(JobContext(*engine, std::nullopt, {})), kClaudeLimit);
    ASSERT_FALSE(outside);
    EXPECT_EQ(outside.error(), kClaudeLimit);
    EXPECT_TRUE(clock->sleeps().empty());

    const auto id = testing::start_running_job(*engine);
    const AiPauseHook hook(JobContext(*engine, id, {}));
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(pause_for_ai_limit(hook, kClaudeLimit)) << i;
    auto thirteenth = pause_for_ai_limit(hook, kClaudeLimit);
    ASSERT_FALSE(thirteenth);
    EXPECT_EQ(thirteenth.error(), kClaudeLimit);
    EXPECT_EQ(clock->sleeps().size(), 12u);
    EXPECT_EQ(testing::read_job_row(*engine, id).message, "Trying the AI again");
}

class HeldAiPauseTest : public AiPauseTest {
  protected:
    void SetUp() override {
        engine_ = engine_with(clock_);
        job_ = testing::start_running_job(*engine_);
    }
    // Starts an AI call of the job that hits the limit and pauses.
    std::future<Result<AiRetry, AiError>> pause(const JobContext& ctx,
                                                AiError error = kClaudeLimit) {
        return std::async(std::launch::async,
                          [ctx, error] { return pause_for_ai_limit(AiPauseHook(ctx), error); });
    }
    void select(nlohmann::json settings) {
        ASSERT_TRUE(with_db(*engine_, [&](storage::Connection& conn) {
            return storage::save_setting(conn, "app.settings", settings, kStart);
        }));
    }
    std::shared_ptr<testing::HeldClock> clock_ = std::make_shared<testing::HeldClock>();
    std::shared_ptr<Engine> engine_;
    std::int64_t job_ = 0;
    std::stop_source stop_;
};

TEST_F(HeldAiPauseTest, ResumeWithoutProviderRetriesAtOnceOnTheSameOne) {
    auto call = pause(JobContext(*engine_, job_, stop_.get_token()));
    ASSERT_TRUE(clock_->wait_sleeps(1));
    const auto view = job_view(*engine_, testing::read_job_row(*engine_, job_));
    ASSERT_TRUE(view && view->ai_pause);
    EXPECT_EQ(view->ai_pause->resumes_at, kStart + minutes(30));

    ASSERT_TRUE(resume_ai_pause(*engine_, std::to_string(job_), std::nullopt));
    ASSERT_EQ(call.wait_for(kPatience), std::future_status::ready);
    auto retry = call.get();
    ASSERT_TRUE(retry);
    EXPECT_FALSE(retry->provider);
    EXPECT_EQ(clock_->now(), kStart);
    EXPECT_EQ(testing::read_job_row(*engine_, job_).message, "Trying the AI again");
    EXPECT_EQ(engine_->ai_pauses.with([](auto& p) { return p.size(); }), 0u);
}

TEST_F(HeldAiPauseTest, ResumeOnAnotherProviderRetriesOnIt) {
    select({{"aiProvider", "codex"}, {"aiFallback", false}});
    auto call = pause(JobContext(*engine_, job_, stop_.get_token()));
    ASSERT_TRUE(clock_->wait_sleeps(1));
    ASSERT_TRUE(resume_ai_pause(*engine_, std::to_string(job_), AiProviderId::gemini));
    auto retry = call.get();
    ASSERT_TRUE(retry);
    ASSERT_TRUE(retry->provider);
    EXPECT_EQ(retry->provider->id(), AiProviderId::gemini);
}

TEST_F(HeldAiPauseTest, ResumeOnAProviderThatCannotBeUsedEndsTheCall) {
    select({{"aiProvider", "codex"}});
    auto call = pause(JobContext(*engine_, job_, stop_.get_token()));
    ASSERT_TRUE(clock_->wait_sleeps(1));
    ASSERT_TRUE(resume_ai_pause(*engine_, std::to_string(job_), AiProviderId::anthropic_api));
    auto retry = call.get();
    ASSERT_FALSE(retry);
    EXPECT_EQ(retry.error(),
              (AiError{"redacted(Anthropic API is billed per use. Select it in Settings \u203A AI "
                       "to use it.)",
                       false, AiErrorKind::not_installed, AiProviderId::anthropic_api}));
}

TEST_F(HeldAiPauseTest, StoppingTheJobEndsThePauseAsCancelled) {
    auto call = pause(JobContext(*engine_, job_, stop_.get_token()));
    ASSERT_TRUE(clock_->wait_sleeps(1));
    const auto paused_message = testing::read_job_row(*engine_, job_).message;
    stop_.request_stop();
    auto retry = call.get();
    ASSERT_FALSE(retry);
    EXPECT_EQ(retry.error(),
              (AiError{"cancelled", false, AiErrorKind::cancelled, AiProviderId::claude_code}));
    EXPECT_EQ(testing::read_job_row(*engine_, job_).message, paused_message);
    EXPECT_EQ(paused_message,
              "Claude Code has reached its usage or rate limit for now. Paused until 22:43.");
}

TEST_F(HeldAiPauseTest, ParallelCallsShareOnePauseAndOneResume) {
    auto rx = engine_->subscribe();
    testkit::LogCapture logs;
    const JobContext ctx(*engine_, job_, stop_.get_token());
    auto first = pause(ctx);
    ASSERT_TRUE(clock_->wait_sleeps(1));
    AiError codex_limit = kClaudeLimit;
    codex_limit.provider = AiProviderId::codex;
    auto second = pause(ctx, codex_limit);
    ASSERT_TRUE(clock_->wait_sleeps(2));

    const auto [waiters, provider] = engine_->ai_pauses.with([&](auto& pauses) {
        return std::pair{pauses.at(job_).waiters, pauses.at(job_).provider};
    });
    EXPECT_EQ(waiters, 2u);
    EXPECT_EQ(provider, AiProviderId::claude_code);
    EXPECT_EQ(ctx.ai_pause_count().load(), 1u);
    EXPECT_EQ(logs.with_message("AI out of usage: job paused").size(), 1u);
    EXPECT_EQ(clock_->sleeps(), (std::vector<milliseconds>{minutes(30), minutes(30)}));

    ASSERT_TRUE(resume_ai_pause(*engine_, std::to_string(job_), std::nullopt));
    EXPECT_TRUE(first.get());
    EXPECT_TRUE(second.get());
    EXPECT_EQ(engine_->ai_pauses.with([](auto& p) { return p.size(); }), 0u);
    EXPECT_EQ(messages(testing::job_events(rx, job_)),
              (std::vector<std::string>{
                  "Claude Code has reached its usage or rate limit for now. Paused until 22:43.",
                  "Trying the AI again", "Trying the AI again"}));
}

}  // namespace
}  // namespace vorlaquin::engine
