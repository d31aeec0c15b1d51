#include <gtest/gtest.h>

#include "engine_fixture.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/engine/maintenance/maintenance.hpp"
#include "vorlaquin/engine/scheduler_helpers.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::engine {
namespace {

using namespace std::chrono_literals;
using storage::Connection;

struct MaintenanceTest : testing::EngineFixture {
    UtcTime now() const { return clock_->now(); }
    Day today() const { return utc_day(now()); }
    std::string day_ago(int days) const {
        return "'" + format_day(today() - std::chrono::days{days}) + "'";
    }
    std::string ms_ago(std::chrono::milliseconds age) const {
        return std::to_string(to_unix_ms(now() - age));
    }

    void sql(const std::string& statements) {
        db([&](Connection& conn) { return conn.execute_batch(statements); });
    }
    std::int64_t count(const std::string& table) {
        return db([&](Connection& conn) {
            return storage::query_one(conn, "SELECT count(*) FROM " + table,
                                      storage::first_column<std::int64_t>);
        });
    }
    std::optional<std::string> setting_text(std::string_view key) {
        return db([&](Connection& conn) { return read_setting_string(conn, key); });
    }

    // One row to delete and at least one to keep in every table the retention touches.
    void fixture() {
        const auto p = add_project("Notes", "1");
        const std::string project = std::to_string(p);
        std::string s =
            "INSERT INTO keywords (id, project_id, label, source, section, hidden, created_at, "
            "updated_at) VALUES (1, " +
            project +
            ", 'notes', 'manual', 'listing', 0, 0, 0);"
            "INSERT INTO terms (keyword_id, country, phrase, source, created_at, updated_at) "
            "VALUES (1, 'us', 'notes', 'manual', 0, 0);";
        auto snapshot = [&](const std::string& phrase, int days) {
            return "INSERT INTO serp_snapshots (store, country, phrase, day, result_ids, top, "
                   "checked_at) VALUES ('apple', 'us', '" +
                   phrase + "', " + day_ago(days) + ", '[]', '[]', 0);";
        };
        s += snapshot("notes", 31) + snapshot("untracked", 31) + snapshot("untracked", 29) +
             snapshot("notes", 401) + snapshot("notes", 400);
        s += "INSERT INTO jobs (kind, state, created_at, finished_at) VALUES "
             "('check', 'done', 0, " +
             ms_ago(31 * 24h) +
             "), "
             "('check', 'failed', 0, " +
             ms_ago(29 * 24h) +
             "), "
             "('check', 'queued', 0, NULL);";
        s += "INSERT INTO check_log (store, country, phrase, outcome, checked_at) VALUES "
             "('apple', 'us', 'a', 'fetched', " +
             ms_ago(15 * 24h) +
             "), "
             "('apple', 'us', 'b', 'fetched', " +
             ms_ago(13 * 24h) + ");";
        s += "INSERT INTO rank_alerts (project_id, keyword_id, country, phrase, day, created_at, "
             "seen_at) VALUES "
             "(" +
             project +
             ", 1, 'us', 'notes', '2020-01-01', 0, NULL), "
             "(" +
             project + ", 1, 'us', 'notes', '2020-01-02', 0, " + ms_ago(91 * 24h) +
             "), "
             "(" +
             project + ", 1, 'us', 'notes', '2020-01-03', 0, " + ms_ago(89 * 24h) + ");";
        s += "INSERT INTO market_density (store, country, day, computed_at) VALUES "
             "('apple', 'us', " +
             day_ago(401) + ", 0), ('apple', 'us', " + day_ago(400) + ", 0);";
        s += "INSERT INTO app_cache (store, app_id, fetched_at) VALUES "
             "('google', 'com.old', " +
             ms_ago(31 * 24h) + "), ('google', 'com.new', " + ms_ago(1h) +
             ");"
             "INSERT INTO app_cache_text (store, app_id, language, name, fetched_at) VALUES "
             "('google', 'com.old', 'en', 'Old', " +
             ms_ago(31 * 24h) + ");";
        s += "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
             "INSERT INTO ai_calls (started_at, duration_ms, provider) "
             "SELECT " +
             ms_ago(1h) +
             " + i, 1, 'codex' FROM n;"
             "INSERT INTO ai_calls (started_at, duration_ms, provider) VALUES (" +
             ms_ago(31 * 24h) + ", 1, 'codex');";
        sql(s);
    }
};

TEST_F(MaintenanceTest, RetentionDeletesPerTableAndRunsOncePerUtcDay) {
    fixture();
    testkit::LogCapture logs;
    auto report = apply_retention(*engine_);
    ASSERT_TRUE(report) << report.error().message;
    ASSERT_TRUE(*report);
    EXPECT_EQ(**report, (PurgeReport{.snapshots = 1,
                                     .orphan_snapshots = 1,
                                     .jobs = 1,
                                     .check_log = 1,
                                     .alerts = 1,
                                     .densities = 1,
                                     .app_cache = 2,
                                     .ai_calls = 1001}));
    EXPECT_EQ(count("serp_snapshots"), 3);
    EXPECT_EQ(count("jobs"), 2);
    EXPECT_EQ(count("rank_alerts"), 2) << "the unseen alert stays however old";
    EXPECT_EQ(count("ai_calls"), 5000);
    EXPECT_EQ(db([](Connection& conn) {
                  return storage::query_one(conn, "SELECT min(started_at) FROM ai_calls",
                                            storage::first_column<std::int64_t>);
              }),
              to_unix_ms(now() - 1h) + 1001)
        << "the newest 5000 stay";
    EXPECT_EQ(setting_text(kRetentionDayKey), format_day(today()));
    const auto applied = logs.with_message("retention applied");
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].level, LogLevel::debug);
    EXPECT_EQ(*applied[0].field("report"), purge_report_text(**report));

    sql("INSERT INTO check_log (store, country, phrase, outcome, checked_at) VALUES "
        "('apple', 'us', 'c', 'fetched', 0);");
    auto again = apply_retention(*engine_);
    ASSERT_TRUE(again);
    EXPECT_FALSE(*again) << "already ran today";
    EXPECT_EQ(count("check_log"), 2);

    clock_->advance(24h);
    auto next_day = apply_retention(*engine_);
    ASSERT_TRUE(next_day && *next_day);
    EXPECT_EQ((*next_day)->check_log, 1u);
    EXPECT_EQ(setting_text(kRetentionDayKey), format_day(today()));
}

TEST_F(MaintenanceTest, HistoryWindowComesFromTheSetting) {
    const auto p = add_project("Tracks a", "7");
    sql("INSERT INTO keywords (id, project_id, label, source, section, hidden, created_at, "
        "updated_at) VALUES (1, " +
        std::to_string(p) +
        ", 'a', 'manual', 'listing', 0, 0, 0);"
        "INSERT INTO terms (keyword_id, country, phrase, source, created_at, updated_at) "
        "VALUES (1, 'us', 'a', 'manual', 0, 0);");
    struct Case {
        std::string setting;
        std::int64_t snapshots_left;  // of three: today, yesterday, 500 days ago
    } cases[] = {{"0", 1}, {"1", 2}, {"-3", 3}, {"9223372036854775807", 3}, {"600", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        sql("DELETE FROM serp_snapshots; DELETE FROM settings WHERE key LIKE 'engine.%';"
            "INSERT INTO serp_snapshots (store, country, phrase, day, result_ids, top, checked_at) "
            "VALUES ('apple', 'us', 'a', " +
            day_ago(0) +
            ", '[]', '[]', 0), "
            "('apple', 'us', 'a', " +
            day_ago(1) +
            ", '[]', '[]', 0), "
            "('apple', 'us', 'a', " +
            day_ago(500) +
            ", '[]', '[]', 0);"
            "INSERT OR REPLACE INTO settings (key, value, updated_at) "
            "VALUES ('retention.history_days', '" +
            c.setting + "', 0);");
        ASSERT_TRUE(apply_retention(*engine_));
        EXPECT_EQ(count("serp_snapshots"), c.snapshots_left);
    }
}

TEST_F(MaintenanceTest, FailingRetentionUndoesEveryDeleteAndWritesNoDay) {
    fixture();
    struct Case {
        std::string name;
        std::string breakage;
    } cases[] = {
        {"history days not an integer",
         "INSERT INTO settings (key, value, updated_at) VALUES ('retention.history_days', "
         "'\"long\"', 0);"},
        {"market density delete fails",
         "DELETE FROM settings WHERE key = 'retention.history_days'; DROP TABLE market_density;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sql(c.breakage);
        auto failed = apply_retention(*engine_);
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error().code, codes::storage_error);
        EXPECT_EQ(count("serp_snapshots"), 5);
        EXPECT_EQ(count("jobs"), 3);
        EXPECT_EQ(count("check_log"), 2);
        EXPECT_EQ(setting_text(kRetentionDayKey), std::nullopt);
    }
}

TEST_F(MaintenanceTest, OptimisationRunsAtMostOnceEverySevenDays) {
    clock_->set_now(day_start(*parse_day("2024-01-07")) + 12h);
    struct Case {
        std::string stored;  // JSON text of engine.optimize_day, empty: absent
        std::string today;
        bool runs;
    } cases[] = {
        {"", "2024-01-07", true},
        {"\"2024-01-01\"", "2024-01-07", false},
        {"\"2024-01-01\"", "2024-01-08", true},
        {"\"someday\"", "2024-01-07", true},
        {"\"2024-01-20\"", "2024-01-26", false},
        {"\"2024-01-20\"", "2024-01-27", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored + " on " + c.today);
        clock_->set_now(day_start(*parse_day(c.today)) + 12h);
        sql("DELETE FROM settings WHERE key = 'engine.optimize_day';" +
            (c.stored.empty() ? std::string()
                              : "INSERT INTO settings (key, value, updated_at) VALUES "
                                "('engine.optimize_day', '" +
                                    c.stored + "', 0);"));
        testkit::LogCapture logs;
        auto ran = optimize_database(*engine_);
        ASSERT_TRUE(ran) << ran.error().message;
        EXPECT_EQ(*ran, c.runs);
        EXPECT_EQ(logs.with_message("database optimized").size(), c.runs ? 1u : 0u);
        EXPECT_EQ(setting_text(kOptimizeDayKey),
                  c.runs ? c.today : c.stored.substr(1, c.stored.size() - 2));
    }
    sql("UPDATE settings SET value = '7' WHERE key = 'engine.optimize_day';");
    auto refused = optimize_database(*engine_);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, codes::storage_error);
}

}  // namespace
}  // namespace vorlaquin::engine
