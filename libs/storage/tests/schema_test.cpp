// Schema version 33 as a whole: every table and index of the migration list, the columns the later
// steps add, the constraints of the later tables, and the steps that must be safe to run again.
#include <gtest/gtest.h>

#include <set>

#include "schema/steps.hpp"
#include "schema_inspect.hpp"
#include "storage_fixture.hpp"
#include "vorlaquin/storage/db.hpp"
#include "vorlaquin/testkit/log_capture.hpp"
#include "vorlaquin/testkit/temp_dir.hpp"

namespace vorlaquin::storage {
namespace {

using testing::error_text;

// The 59 tables of schema 33, by the step that creates them.
const std::set<std::string> expected_table_names = {
    // 1
    "folders", "console_accounts", "popularity_accounts", "projects", "project_markets", "listings",
    "keywords", "terms", "serp_snapshots", "popularity", "jobs", "chat_messages", "optimizer_state",
    "settings", "imports", "rank_alerts", "check_log",
    // 2 to 8
    "market_density", "store_analytics", "store_analytics_sync", "creative_drafts", "app_cache",
    "app_cache_text", "listing_changes", "audit_scores", "rating_history", "screenshot_designs",
    "screenshot_images", "screenshot_renders",
    // 12 to 16
    "audit_runs", "audit_countries", "audit_dismissed", "pricing_plans", "pricing_runs",
    "keyword_avoid", "change_events", "change_event_fields", "store_reviews", "store_review_sync",
    // 17 to 24
    "search_term_reports", "search_term_stats", "autocomplete_lists", "autocomplete_signals",
    "ai_calls", "project_pairs", "project_pair_dismissed", "play_traffic", "play_search_terms",
    "store_analytics_backfill", "audit_manual_competitors", "product_pages",
    // 26, 27, 31, 32
    "listing_coverage", "popularity_unreported", "popularity_fetches", "action_state",
    "public_reviews", "public_review_fetch", "review_apps",
    // 33
    "board_versions"};

// The 21 named indexes of schema 33: "table(columns)[ UNIQUE][ PARTIAL]".
const std::map<std::string, std::string> expected_indexes = {
    {"ux_projects_store_app", "projects(store,store_app_id) UNIQUE PARTIAL"},
    {"ix_projects_folder", "projects(folder_id,position)"},
    {"ux_keywords_label", "keywords(project_id,label) UNIQUE"},
    {"ix_terms_phrase", "terms(country,phrase)"},
    {"ix_jobs_state", "jobs(state,manual,priority,total_units,created_at)"},
    {"ix_jobs_kind_done", "jobs(kind,state,finished_at)"},
    {"ix_chat_project", "chat_messages(project_id,scope,id)"},
    {"ix_alerts_unseen", "rank_alerts(project_id,seen_at)"},
    {"ix_check_log_project", "check_log(project_id,checked_at)"},
    {"ix_check_log_time", "check_log(checked_at)"},
    {"listing_changes_project", "listing_changes(project_id,created_at)"},
    {"pricing_runs_project", "pricing_runs(project_id,created_at)"},
    {"change_events_project", "change_events(project_id,day)"},
    {"ux_change_events_version", "change_events(project_id,version) UNIQUE PARTIAL"},
    {"store_reviews_by_date", "store_reviews(project_id,created_at)"},
    {"ai_calls_started", "ai_calls(started_at)"},
    {"ix_serp_snapshots_metrics",
     "serp_snapshots(store,country,phrase,day,volume,difficulty,checked_at,result_ids)"},
    {"ix_listing_coverage_project", "listing_coverage(project_id)"},
    {"ix_action_state_project", "action_state(project_id,first_seen)"},
    {"public_reviews_by_date", "public_reviews(store,app_id,market,created_at)"},
    {"ix_board_versions_version", "board_versions(version)"},
};

// Columns of the tables created after step 1 and of the tables later steps alter:
// "name TYPE [NN] [=default] [PK]".
const std::map<std::string, std::vector<std::string>> expected_columns = {
    {"keywords",
     {"id INTEGER PK", "project_id INTEGER NN", "label TEXT NN", "source TEXT NN",
      "section TEXT NN", "hidden INTEGER NN =0", "created_at INTEGER NN", "updated_at INTEGER NN",
      "english_only INTEGER NN =0"}},
    {"serp_snapshots",
     {"id INTEGER PK", "store TEXT NN", "country TEXT NN", "phrase TEXT NN", "day TEXT NN",
      "result_ids TEXT NN", "top TEXT NN", "volume INTEGER", "difficulty INTEGER",
      "checked_at INTEGER NN", "result_count INTEGER", "unsure INTEGER NN =0",
      "est_metrics_version INTEGER", "est_bundle_version INTEGER", "est_confidence TEXT",
      "est_inputs TEXT", "est_computed_at INTEGER", "est_scoring_fp TEXT"}},
    {"popularity",
     {"id INTEGER PK", "store TEXT NN", "country TEXT NN", "phrase TEXT NN", "source TEXT NN",
      "score INTEGER NN", "raw REAL NN", "fetched_at INTEGER NN", "superseded_at INTEGER"}},
    {"market_density",
     {"store TEXT NN PK", "country TEXT NN PK", "day TEXT NN PK", "density REAL",
      "shared_apps INTEGER NN =0", "computed_at INTEGER NN"}},
    {"store_analytics",
     {"project_id INTEGER NN PK", "day TEXT NN PK", "source TEXT NN PK", "country TEXT NN PK",
      "impressions INTEGER NN =0", "page_views INTEGER NN =0", "downloads INTEGER NN =0"}},
    {"store_analytics_sync",
     {"project_id INTEGER PK", "state TEXT NN", "message TEXT", "seen TEXT NN ='[]'",
      "synced_at INTEGER NN"}},
    {"creative_drafts", {"project_id INTEGER PK", "draft TEXT NN", "updated_at INTEGER NN"}},
    {"app_cache",
     {"store TEXT NN PK", "app_id TEXT NN PK", "developer TEXT", "icon_url TEXT", "genre TEXT",
      "rating REAL", "rating_count INTEGER NN =0", "installs INTEGER", "fetched_at INTEGER NN"}},
    {"app_cache_text",
     {"store TEXT NN PK", "app_id TEXT NN PK", "language TEXT NN PK", "name TEXT NN",
      "short_description TEXT", "fetched_at INTEGER NN"}},
    {"listing_changes",
     {"id INTEGER PK", "project_id INTEGER NN", "locale TEXT NN", "field TEXT NN", "old_value TEXT",
      "new_value TEXT", "created_at INTEGER NN", "seen_at INTEGER"}},
    {"audit_scores",
     {"project_id INTEGER NN PK", "day TEXT NN PK", "total INTEGER NN", "scale INTEGER NN =1"}},
    {"rating_history",
     {"project_id INTEGER NN PK", "country TEXT NN PK", "day TEXT NN PK", "rating REAL",
      "rating_count INTEGER NN"}},
    {"screenshot_designs", {"project_id INTEGER PK", "design TEXT NN", "updated_at INTEGER NN"}},
    {"screenshot_images",
     {"project_id INTEGER NN PK", "id TEXT NN PK", "mime TEXT NN", "width INTEGER NN",
      "height INTEGER NN", "bytes BLOB NN", "created_at INTEGER NN"}},
    {"screenshot_renders",
     {"project_id INTEGER NN PK", "locale TEXT NN PK", "device TEXT NN PK", "slot INTEGER NN PK",
      "fingerprint TEXT NN", "sha256 TEXT NN", "bytes BLOB NN", "created_at INTEGER NN"}},
    {"audit_runs",
     {"project_id INTEGER PK", "job_id INTEGER", "options TEXT NN", "status TEXT NN",
      "phase TEXT NN", "countries TEXT NN", "summary TEXT", "error TEXT", "started_at INTEGER NN",
      "finished_at INTEGER"}},
    {"audit_countries",
     {"project_id INTEGER NN PK", "country TEXT NN PK", "run_started_at INTEGER NN",
      "conclusion TEXT", "facts TEXT", "error TEXT", "updated_at INTEGER NN"}},
    {"audit_dismissed",
     {"project_id INTEGER NN PK", "app_id TEXT NN PK", "name TEXT NN", "icon_url TEXT",
      "dismissed_at INTEGER NN"}},
    {"pricing_plans", {"project_id INTEGER PK", "plan TEXT NN", "updated_at INTEGER NN"}},
    {"pricing_runs",
     {"id INTEGER PK", "project_id INTEGER NN", "report TEXT NN", "created_at INTEGER NN"}},
    {"keyword_avoid",
     {"project_id INTEGER NN PK", "phrase TEXT NN PK", "note TEXT", "created_at INTEGER NN"}},
    {"change_events",
     {"id INTEGER PK", "project_id INTEGER NN", "kind TEXT NN", "day TEXT NN", "label TEXT",
      "note TEXT", "version TEXT", "live_day TEXT", "created_at INTEGER NN",
      "updated_at INTEGER NN"}},
    {"change_event_fields",
     {"event_id INTEGER NN PK", "locale TEXT NN PK", "field TEXT NN PK", "old_value TEXT",
      "new_value TEXT"}},
    {"store_reviews",
     {"project_id INTEGER NN PK", "review_id TEXT NN PK", "rating INTEGER NN", "title TEXT",
      "body TEXT NN =''", "author TEXT", "territory TEXT", "language TEXT", "app_version TEXT",
      "created_at INTEGER NN", "updated_at INTEGER NN", "reply_id TEXT", "reply_body TEXT",
      "reply_state TEXT", "reply_at INTEGER", "draft TEXT", "draft_at INTEGER", "draft_error TEXT",
      "fetched_at INTEGER NN"}},
    {"store_review_sync",
     {"project_id INTEGER PK", "synced_at INTEGER NN", "full_at INTEGER", "ok INTEGER NN",
      "message TEXT"}},
    {"search_term_reports",
     {"project_id INTEGER NN PK", "days INTEGER NN PK", "start_day TEXT", "end_day TEXT",
      "campaigns INTEGER NN =0", "fetched_at INTEGER", "checked_at INTEGER NN", "error TEXT",
      "warning TEXT"}},
    {"search_term_stats",
     {"project_id INTEGER NN PK", "days INTEGER NN PK", "country TEXT NN PK", "term TEXT NN PK",
      "keyword TEXT", "match_type TEXT", "source TEXT", "keywords INTEGER NN =1",
      "impressions INTEGER NN", "taps INTEGER NN", "installs INTEGER NN"}},
    {"autocomplete_lists",
     {"store TEXT NN PK", "country TEXT NN PK", "prefix TEXT NN PK", "day TEXT NN",
      "hints TEXT NN"}},
    {"autocomplete_signals",
     {"store TEXT NN PK", "country TEXT NN PK", "phrase TEXT NN PK", "day TEXT NN", "kind TEXT NN",
      "prefix_chars INTEGER", "position INTEGER"}},
    {"ai_calls",
     {"id INTEGER PK", "started_at INTEGER NN", "duration_ms INTEGER NN", "provider TEXT NN",
      "model TEXT", "task TEXT", "project_id INTEGER", "job_id INTEGER", "error_kind TEXT",
      "error_message TEXT", "error_detail TEXT", "input_tokens INTEGER", "output_tokens INTEGER",
      "answer TEXT"}},
    {"project_pairs", {"apple_id INTEGER PK", "google_id INTEGER NN", "created_at INTEGER NN"}},
    {"project_pair_dismissed",
     {"apple_id INTEGER NN PK", "google_id INTEGER NN PK", "created_at INTEGER NN"}},
    {"play_traffic",
     {"project_id INTEGER NN PK", "day TEXT NN PK", "source TEXT NN PK", "visitors INTEGER NN =0",
      "acquisitions INTEGER NN =0"}},
    {"play_search_terms",
     {"project_id INTEGER NN PK", "day TEXT NN PK", "term TEXT NN PK", "visitors INTEGER NN =0",
      "acquisitions INTEGER NN =0"}},
    {"store_analytics_backfill",
     {"project_id INTEGER PK", "state TEXT NN", "request_id TEXT", "cutoff_day TEXT",
      "seen TEXT NN ='[]'", "message TEXT", "requested_at INTEGER NN", "checked_at INTEGER NN"}},
    {"audit_manual_competitors",
     {"project_id INTEGER NN PK", "app_id TEXT NN PK", "app TEXT NN", "added_at INTEGER NN"}},
    {"product_pages", {"project_id INTEGER PK", "state TEXT NN", "updated_at INTEGER NN"}},
    {"listing_coverage",
     {"keyword_id INTEGER NN PK", "country TEXT NN PK", "project_id INTEGER NN", "phrase TEXT NN",
      "covered INTEGER NN", "field TEXT", "checked_at INTEGER NN", "changed_at INTEGER"}},
    {"popularity_unreported",
     {"store TEXT NN PK", "country TEXT NN PK", "phrase TEXT NN PK", "source TEXT NN PK",
      "fetched_at INTEGER NN"}},
    {"popularity_fetches",
     {"store TEXT NN PK", "country TEXT NN PK", "source TEXT NN PK", "asked INTEGER NN",
      "reported INTEGER NN", "fetched_at INTEGER NN"}},
    {"action_state",
     {"fingerprint TEXT NN PK", "project_id INTEGER NN", "rule TEXT NN", "market TEXT NN =''",
      "subject TEXT NN", "status TEXT NN", "snoozed_until INTEGER", "done_at INTEGER",
      "fixed_at INTEGER", "resolved_at INTEGER", "metric_at_done TEXT", "snapshot TEXT NN",
      "first_seen INTEGER NN", "last_seen INTEGER NN", "updated_at INTEGER NN"}},
    {"public_reviews",
     {"store TEXT NN PK", "app_id TEXT NN PK", "market TEXT NN PK", "review_id TEXT NN PK",
      "rating INTEGER NN", "title TEXT", "body TEXT NN =''", "author TEXT", "app_version TEXT",
      "created_at INTEGER NN", "fetched_at INTEGER NN"}},
    {"public_review_fetch",
     {"store TEXT NN PK", "app_id TEXT NN PK", "market TEXT NN PK", "fetched_at INTEGER NN",
      "ok INTEGER NN", "message TEXT"}},
    {"review_apps",
     {"store TEXT NN PK", "app_id TEXT NN PK", "name TEXT NN", "developer TEXT", "icon_url TEXT",
      "added_at INTEGER NN"}},
};

// Tables created WITHOUT ROWID, as the definitions say.
const std::set<std::string> expected_without_rowid = {"project_markets",
                                                      "listings",
                                                      "settings",
                                                      "keyword_avoid",
                                                      "change_event_fields",
                                                      "store_reviews",
                                                      "search_term_reports",
                                                      "search_term_stats",
                                                      "autocomplete_lists",
                                                      "autocomplete_signals",
                                                      "project_pair_dismissed",
                                                      "play_traffic",
                                                      "play_search_terms",
                                                      "audit_manual_competitors",
                                                      "listing_coverage",
                                                      "popularity_unreported",
                                                      "popularity_fetches",
                                                      "action_state",
                                                      "public_reviews",
                                                      "public_review_fetch",
                                                      "review_apps"};

TEST(Schema33, EmptyFileReachesVersion33WithEveryTableAndIndex) {
    testkit::TempDir dir;
    testkit::LogCapture log;
    auto handle = open_and_migrate(VQ_ASSERT_OK(Connection::open(dir / "vorlaquin.db")),
                                   dir / "vorlaquin.db");
    ASSERT_TRUE(handle) << handle.error().message();
    auto writer = *handle->writer->lock();
    Connection& conn = *writer;

    EXPECT_EQ(supported_schema_version(), 33u);
    EXPECT_EQ(VQ_ASSERT_OK(read_user_version(conn)), 33u);
    auto applied = log.with_message("applied storage migration");
    ASSERT_EQ(applied.size(), 33u);
    for (std::size_t i = 0; i < applied.size(); ++i) {
        EXPECT_EQ(applied[i].target, "storage::schema");
        EXPECT_EQ(*applied[i].field("version"), std::to_string(i + 1));
    }

    const auto tables = testing::actual_tables(conn);
    std::set<std::string> names;
    for (const auto& [name, columns] : tables) names.insert(name);
    EXPECT_EQ(names, expected_table_names);
    EXPECT_EQ(names.size(), 59u);
    EXPECT_EQ(testing::actual_indexes(conn), expected_indexes);
    for (const auto& [table, columns] : expected_columns) {
        EXPECT_EQ(tables.at(table), columns) << table;
    }

    auto without_rowid = VQ_ASSERT_OK(query_list(
        conn, "SELECT name FROM sqlite_master WHERE type = 'table' AND sql LIKE '%WITHOUT ROWID'",
        first_column<std::string>));
    EXPECT_EQ(std::set<std::string>(without_rowid.begin(), without_rowid.end()),
              expected_without_rowid);
}

// Fixed rows the constraint cases below lean on: project 1 (apple), project 2 (google), keyword 1.
class Schema32Rows : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(conn().execute_batch(
            "INSERT INTO projects (id, store, store_app_id, kind, name, main_country, created_at, "
            "updated_at) VALUES (1, 'apple', '1', 'mine', 'A', 'us', 0, 0), "
            "(2, 'google', 'com.a', 'mine', 'A', 'us', 0, 0), "
            "(3, 'google', 'com.b', 'competitor', 'B', 'us', 0, 0);"
            "INSERT INTO keywords (id, project_id, label, source, section, created_at, updated_at) "
            "VALUES (1, 1, 'photo', 'manual', 'listing', 0, 0);"
            "INSERT INTO popularity (store, country, phrase, source, score, raw, fetched_at) "
            "VALUES ('apple', 'us', 'photo', 'apple_ads', 50, 50, 0);"
            "INSERT INTO audit_scores (project_id, day, total) VALUES (1, '2024-01-01', 40)"));
    }
    std::int64_t count(std::string_view sql) {
        return VQ_ASSERT_OK(query_one(conn(), sql, first_column<std::int64_t>));
    }
    Connection& conn() { return db.conn(); }
    testing::MemoryDb db;
};

TEST_F(Schema32Rows, LaterTablesRefuseInconsistentRows) {
    const char* refused[] = {
        "INSERT INTO market_density (store, country, day, density, computed_at) VALUES "
        "('apple', 'de', '2024-01-01', 0, 0)",
        "INSERT INTO market_density (store, country, day, density, computed_at) VALUES "
        "('apple', 'de', '2024-01-01', 1.5, 0)",
        "INSERT INTO change_events (project_id, kind, day, created_at, updated_at) VALUES "
        "(1, 'manual', '2024-01-01', 0, 0)",
        "INSERT INTO change_events (project_id, kind, day, created_at, updated_at) VALUES "
        "(1, 'version', '2024-01-01', 0, 0)",
        "INSERT INTO search_term_reports (project_id, days, checked_at) VALUES (1, 14, 0)",
        "INSERT INTO serp_snapshots (store, country, phrase, day, result_ids, top, checked_at, "
        "unsure) VALUES ('apple', 'us', 'p', '2024-01-01', '[]', '[]', 0, 2)",
        "INSERT INTO serp_snapshots (store, country, phrase, day, result_ids, top, checked_at, "
        "est_confidence) VALUES ('apple', 'us', 'p', '2024-01-01', '[]', '[]', 0, 'sure')",
        "INSERT INTO serp_snapshots (store, country, phrase, day, result_ids, top, checked_at, "
        "est_scoring_fp) VALUES ('apple', 'us', 'p', '2024-01-01', '[]', '[]', 0, 'abc')",
        "UPDATE keywords SET english_only = 2",
        "INSERT INTO keyword_avoid (project_id, phrase, created_at) VALUES (1, '  ', 0)",
        "INSERT INTO action_state (fingerprint, project_id, rule, subject, status, snapshot, "
        "first_seen, last_seen, updated_at) VALUES ('f', 1, 'r', 's', 'later', '{}', 0, 0, 0)",
        "INSERT INTO public_reviews (store, app_id, market, review_id, rating, created_at, "
        "fetched_at) VALUES ('apple', '1', 'us', 'r', 6, 0, 0)",
        "INSERT INTO listing_coverage (keyword_id, country, project_id, phrase, covered, "
        "checked_at) VALUES (1, 'usa', 1, 'photo', 1, 0)",
    };
    for (const char* sql : refused) {
        auto r = conn().execute_batch(sql);
        ASSERT_FALSE(r) << sql;
        EXPECT_TRUE(r.error().is_constraint_violation()) << sql;
    }
    // NULL density is allowed (no calibration that day); public_review_fetch takes any store text.
    EXPECT_TRUE(conn().execute_batch(
        "INSERT INTO market_density (store, country, day, density, computed_at) VALUES "
        "('apple', 'de', '2024-01-01', NULL, 0);"
        "INSERT INTO public_review_fetch (store, app_id, market, fetched_at, ok) VALUES "
        "('amazon', '1', 'us', 0, 1)"));
}

TEST_F(Schema32Rows, VersionEventsAreUniquePerProjectAndCaseFoldedPhrasesCollide) {
    ASSERT_TRUE(conn().execute_batch(
        "INSERT INTO change_events (project_id, kind, day, version, created_at, updated_at) "
        "VALUES (1, 'version', '2024-01-01', '2.0', 0, 0), (1, 'publish', '2024-01-02', '2.0', 0, "
        "0), (2, 'version', '2024-01-01', '2.0', 0, 0);"
        "INSERT INTO keyword_avoid (project_id, phrase, created_at) VALUES (1, 'Free', 0);"
        "INSERT INTO popularity_unreported VALUES ('apple', 'us', 'Photo', 'apple_ads', 0)"));
    for (const char* sql :
         {"INSERT INTO change_events (project_id, kind, day, version, created_at, updated_at) "
          "VALUES (1, 'version', '2024-02-01', '2.0', 0, 0)",
          "INSERT INTO keyword_avoid (project_id, phrase, created_at) VALUES (1, 'FREE', 0)",
          "INSERT INTO popularity_unreported VALUES ('apple', 'us', 'PHOTO', 'apple_ads', 0)"}) {
        auto r = conn().execute_batch(sql);
        EXPECT_TRUE(!r && r.error().is_constraint_violation()) << sql;
    }
    // One pair per Google Play project.
    ASSERT_TRUE(conn().execute_batch("INSERT INTO project_pairs VALUES (1, 2, 0)"));
    auto second = conn().execute_batch("INSERT INTO project_pairs VALUES (3, 2, 0)");
    EXPECT_TRUE(!second && second.error().is_constraint_violation());
}

TEST_F(Schema32Rows, DeletesCascadeThroughLaterTables) {
    ASSERT_TRUE(conn().execute_batch(
        "INSERT INTO project_pairs VALUES (1, 2, 0);"
        "INSERT INTO search_term_reports (project_id, days, checked_at) VALUES (1, 7, 0);"
        "INSERT INTO search_term_stats (project_id, days, country, term, impressions, taps, "
        "installs) VALUES (1, 7, 'us', '', 1, 1, 1);"
        "INSERT INTO change_events (id, project_id, kind, day, created_at, updated_at) VALUES "
        "(5, 1, 'publish', '2024-01-01', 0, 0);"
        "INSERT INTO change_event_fields (event_id, locale, field) VALUES (5, 'en-US', 'title');"
        "INSERT INTO listing_coverage VALUES (1, 'us', 1, 'photo', 1, 'title', 0, NULL);"
        "INSERT INTO ai_calls (started_at, duration_ms, provider, project_id, job_id) VALUES "
        "(0, 1, 'p', 99, 98)"));
    ASSERT_TRUE(conn().execute_batch("DELETE FROM search_term_reports"));
    EXPECT_EQ(count("SELECT count(*) FROM search_term_stats"), 0);
    ASSERT_TRUE(conn().execute_batch("DELETE FROM change_events"));
    EXPECT_EQ(count("SELECT count(*) FROM change_event_fields"), 0);
    ASSERT_TRUE(conn().execute_batch("DELETE FROM projects WHERE id = 2"));
    EXPECT_EQ(count("SELECT count(*) FROM project_pairs"), 0);
    ASSERT_TRUE(conn().execute_batch("DELETE FROM projects WHERE id = 1"));
    EXPECT_EQ(count("SELECT count(*) FROM listing_coverage"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM audit_scores"), 0);
    // The AI call log outlives projects and jobs.
    EXPECT_EQ(count("SELECT count(*) FROM ai_calls"), 1);
}

TEST_F(Schema32Rows, RenumberableStepsRunAgainWithoutHarm) {
    const auto before = testing::actual_tables(conn());
    const auto before_indexes = testing::actual_indexes(conn());
    const auto steps = migration_steps();
    for (std::size_t step : {14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 26, 27, 29, 31, 32, 33}) {
        const MigrationStep& s = steps[step - 1];
        auto r = s.code ? s.code(conn()) : conn().execute_batch(s.sql);
        EXPECT_TRUE(r) << "step " << step << ": " << error_text(r);
    }
    EXPECT_EQ(testing::actual_tables(conn()), before);
    EXPECT_EQ(testing::actual_indexes(conn()), before_indexes);
    // Steps that add columns or create plainly fail when repeated; the list never does that.
    for (std::size_t step : {2, 11, 12, 24, 25, 30}) {
        const MigrationStep& s = steps[step - 1];
        auto r = s.code ? s.code(conn()) : conn().execute_batch(s.sql);
        EXPECT_FALSE(r) << "step " << step;
    }
}

}  // namespace
}  // namespace vorlaquin::storage
