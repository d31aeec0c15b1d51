#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine_fixture.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/engine/ai/ai_calls.hpp"
#include "vorlaquin/engine/settings.hpp"
#include "vorlaquin/netkit/limiter.hpp"
#include "vorlaquin/store-apple/client.hpp"
#include "vorlaquin/store-google/client.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::engine {
namespace {

using namespace std::chrono_literals;
using Id = AiProviderId;

struct AiCallsTest : testing::EngineFixture {
    AiCallRecord call(std::optional<std::string> task = "copy",
                      std::optional<std::int64_t> project = std::nullopt,
                      std::chrono::milliseconds age = 1min) {
        AiCallRecord r;
        r.started_at = clock_->now() - age;
        r.duration_ms = 1500;
        r.provider = Id::codex;
        r.model = "gpt-x";
        r.task = std::move(task);
        r.project_id = project;
        r.input_tokens = 10;
        r.output_tokens = 20;
        r.answer = "the answer";
        return r;
    }
    void record(const AiCallRecord& r) { record_ai_call(*engine_->ai_call_recorder, r); }
    AiCallLog query(AiCallsQuery q = {}) {
        auto log = query_ai_calls(*engine_, q);
        EXPECT_TRUE(log) << (log ? "" : log.error().message);
        return log ? *log : AiCallLog{};
    }
};

TEST_F(AiCallsTest, FailedCallKeepsKindAndMessageButNoTextsWithFullTextOff) {
    AiCallRecord failed = call();
    failed.error_kind = AiErrorKind::out_of_usage;
    failed.error_message = "limit reached";
    failed.error_detail = "raw provider output";
    record(failed);

    const auto log = query();
    ASSERT_EQ(log.calls.size(), 1u);
    const auto& e = log.calls[0];
    EXPECT_EQ(e.error_kind, "out_of_usage");
    EXPECT_EQ(e.error_message, "limit reached");
    EXPECT_EQ(e.error_detail, std::nullopt);
    EXPECT_EQ(e.answer, std::nullopt);
    EXPECT_EQ(e.started_at, clock_->now() - 1min) << "milliseconds, the fraction cut";
    EXPECT_EQ(e.task_label, "Rewrite listing copy");
    EXPECT_FALSE(log.keep_full_text);
    const auto raw = db([](storage::Connection& conn) {
        return storage::query_one(conn,
                                  "SELECT count(*) FROM ai_calls WHERE error_detail IS NULL "
                                  "AND answer IS NULL",
                                  storage::first_column<std::int64_t>);
    });
    EXPECT_EQ(raw, 1);
}

TEST_F(AiCallsTest, TurningFullTextOffWipesStoredTexts) {
    save_settings({{"aiLogFullText", true}});
    apply_settings(*engine_, *load_settings(*engine_));
    ASSERT_TRUE(engine_->ai_call_recorder->keep_full_text());
    record(call());
    EXPECT_EQ(query().calls.at(0).answer, "the answer");

    save_settings({{"aiLogFullText", false}});
    apply_settings(*engine_, *load_settings(*engine_));
    save_settings({{"aiLogFullText", true}});
    apply_settings(*engine_, *load_settings(*engine_));
    EXPECT_EQ(query().calls.at(0).answer, std::nullopt) << "wiped texts do not come back";
}

TEST_F(AiCallsTest, TextsAreCutToWholeCharacters) {
    AiCallRecord r = call(std::string(150, 't'));
    r.model = std::string(199, 'm') + "\xC3\xA9" + std::string(50, 'm');
    r.duration_ms = std::numeric_limits<std::uint64_t>::max();
    record(r);
    const auto e = query().calls.at(0);
    EXPECT_EQ(e.model, std::string(199, 'm') + "\xC3\xA9");
    EXPECT_EQ(e.task, std::string(100, 't'));
    EXPECT_EQ(e.duration_ms, static_cast<std::uint64_t>(INT64_MAX));
}

TEST_F(AiCallsTest, FiltersLimitsAndTotals) {
    const auto p = add_project("Notes", "1");
    for (int i = 0; i < 3; ++i) record(call("copy", p, std::chrono::minutes{i + 1}));
    record(call("audit", std::nullopt, 23h));
    record(call(std::nullopt, std::nullopt, 25h));
    record(call("copy", std::nullopt, 3700 * 24h));

    struct Case {
        std::string name;
        AiCallsQuery q;
        std::size_t calls;
    } cases[] = {
        {"no filter", {}, 6},
        {"days 0 counts as 1", {.days = 0u}, 4},
        {"days 10000 is 3650", {.days = 10000u}, 5},
        {"task", {.task = "copy"}, 4},
        {"blank task and project", {.task = "  ", .project_id = " "}, 6},
        {"project", {.project_id = " " + std::to_string(p) + " "}, 3},
        {"failed only", {.failed = true}, 0},
        {"answered only", {.failed = false}, 6},
        {"provider", {.provider = Id::ollama}, 0},
        {"limit", {.limit = 2u}, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(query(c.q).calls.size(), c.calls) << c.name;
    }
    const auto limited = query({.limit = 2u});
    ASSERT_EQ(limited.totals.size(), 3u);
    EXPECT_EQ(limited.totals[0].task, "copy");
    EXPECT_EQ(limited.totals[0].calls, 4u) << "totals ignore the limit";
    EXPECT_EQ(limited.totals[0].input_tokens, 40u);
    EXPECT_EQ(limited.totals[0].task_label, "Rewrite listing copy");

    auto bad = query_ai_calls(*engine_, {.project_id = "abc"});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), api_error(codes::invalid_input, "invalid project id \"abc\""));
}

TEST_F(AiCallsTest, DefaultAndMaximumLimits) {
    db([&](storage::Connection& conn) {
        return conn.execute_batch(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
            "INSERT INTO ai_calls (started_at, duration_ms, provider) SELECT i, 1, 'codex' FROM "
            "n;");
    });
    EXPECT_EQ(query().calls.size(), 200u);
    EXPECT_EQ(query({.limit = 1000u}).calls.size(), 500u);
    EXPECT_EQ(query({.limit = 0u}).calls.size(), 0u);
}

TEST_F(AiCallsTest, WireFormNamesProjectsAndLeavesOutUnknownProviders) {
    const auto kept = add_project("Kept", "1");
    const auto gone = add_project("Gone", "2");
    record(call("review.names", kept));
    record(call("unlisted.task", gone));
    db([&](storage::Connection& conn) -> storage::Status {
        VQ_TRY(storage::delete_project(conn, gone));
        return conn.execute_batch(
            "INSERT INTO ai_calls (started_at, duration_ms, provider) VALUES (1, 1, 'mystery');");
    });
    const auto json = ai_call_log_json(query());
    ASSERT_EQ(json["calls"].size(), 2u);
    const auto& first = json["calls"][0];
    EXPECT_EQ(first["projectId"], std::to_string(gone));
    EXPECT_TRUE(first["projectName"].is_null());
    EXPECT_EQ(first["taskLabel"], "unlisted.task");
    const auto& second = json["calls"][1];
    EXPECT_EQ(second["projectName"], "Kept");
    EXPECT_EQ(second["taskLabel"], "Listing review: names");
    EXPECT_EQ(second["ok"], true);
    EXPECT_TRUE(second["jobId"].is_null());
    std::vector<std::string> keys;
    for (auto it = second.begin(); it != second.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "id", "startedAt", "durationMs", "provider", "model", "task", "taskLabel",
                        "projectId", "projectName", "jobId", "ok", "errorKind", "errorMessage",
                        "errorDetail", "inputTokens", "outputTokens", "answer"}));
    EXPECT_EQ(json["totals"].size(), 2u);
    EXPECT_EQ(json["keepFullText"], false);
    EXPECT_EQ(json["retentionDays"], 30);
    EXPECT_EQ(json["maxRows"], 5000);
    EXPECT_EQ(ai_task_label(std::nullopt), "Other");
}

TEST_F(AiCallsTest, ClearingEmptiesTheLogAndRecordingNeverFails) {
    ASSERT_TRUE(prune_ai_calls(*engine_)) << "an empty log clears";
    record(call());
    ASSERT_TRUE(prune_ai_calls(*engine_));
    EXPECT_TRUE(query().calls.empty());

    db([](storage::Connection& conn) { return conn.execute_batch("DROP TABLE ai_calls;"); });
    testkit::LogCapture logs;
    record(call());
    const auto failed = logs.with_message("could not record an AI call");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].target, "engine::ai_calls");
}

TEST_F(AiCallsTest, ApplyingTheSettingsReachesThePoolAndTheSharedPacing) {
    const auto& stores = engine_->store_clients;
    ASSERT_TRUE(stores.app_store && stores.play_store);
    struct Case {
        nlohmann::json doc;
        std::uint32_t pool;
        std::chrono::milliseconds request_time;
        std::chrono::milliseconds play_interval;
    } cases[] = {
        {{{"aiConcurrency", 0}, {"checkSpeed", "fast"}}, 1, 850ms, 250ms},
        {{{"aiConcurrency", 9}, {"checkSpeed", "normal"}}, 4, 1200ms, 500ms},
        {{{"aiConcurrency", 3}, {"checkSpeed", "normal"}}, 3, 1200ms, 500ms},
    };
    for (const auto& c : cases) {
        save_settings(c.doc);
        apply_settings(*engine_, *load_settings(*engine_));
        EXPECT_EQ(engine_->ai_pool.limit(), c.pool);
        EXPECT_EQ(stores.app_store->http().limiter().request_time(), c.request_time);
        EXPECT_EQ(stores.play_store->pacer().interval(), c.play_interval);
    }
}

}  // namespace
}  // namespace vorlaquin::engine
