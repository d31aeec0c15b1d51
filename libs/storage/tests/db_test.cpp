#include <gtest/gtest.h>

#include <map>

#include "schema_inspect.hpp"
#include "storage_fixture.hpp"
#include "vorlaquin/storage/db.hpp"
#include "vorlaquin/testkit/log_capture.hpp"
#include "vorlaquin/testkit/temp_dir.hpp"

namespace vorlaquin::storage {
namespace {

// Schema version 1, written column by column from the table definitions:
// "name TYPE [NN] [=default] [PK]".
const std::map<std::string, std::vector<std::string>> expected_tables = {
    {"folders",
     {"id INTEGER PK", "name TEXT NN", "position INTEGER NN =0", "created_at INTEGER NN",
      "updated_at INTEGER NN"}},
    {"console_accounts",
     {"id INTEGER PK", "store TEXT NN", "label TEXT NN", "identity TEXT", "keychain_ref TEXT NN",
      "status TEXT", "last_tested_at INTEGER", "created_at INTEGER NN", "updated_at INTEGER NN"}},
    {"popularity_accounts",
     {"id INTEGER PK", "source TEXT NN", "label TEXT NN", "identity TEXT", "keychain_ref TEXT NN",
      "status TEXT", "last_tested_at INTEGER", "created_at INTEGER NN", "updated_at INTEGER NN"}},
    {"projects",
     {"id INTEGER PK", "store TEXT NN", "store_app_id TEXT", "kind TEXT NN", "name TEXT NN",
      "developer TEXT", "icon_url TEXT", "store_url TEXT", "genre TEXT", "brief TEXT",
      "tagline TEXT", "main_country TEXT NN", "auto_check TEXT NN ='inherit'",
      "console_account_id INTEGER", "folder_id INTEGER", "position INTEGER NN =0",
      "last_checked_at INTEGER", "created_at INTEGER NN", "updated_at INTEGER NN"}},
    {"project_markets",
     {"project_id INTEGER NN PK", "country TEXT NN PK", "position INTEGER NN =0"}},
    {"listings",
     {"project_id INTEGER NN PK", "locale TEXT NN PK", "title TEXT", "subtitle TEXT",
      "keywords TEXT", "short_description TEXT", "description TEXT", "promotional_text TEXT",
      "source TEXT NN", "fetched_at INTEGER NN"}},
    {"keywords",
     {"id INTEGER PK", "project_id INTEGER NN", "label TEXT NN", "source TEXT NN",
      "section TEXT NN", "hidden INTEGER NN =0", "created_at INTEGER NN", "updated_at INTEGER NN"}},
    {"terms",
     {"id INTEGER PK", "keyword_id INTEGER NN", "country TEXT NN", "phrase TEXT NN",
      "source TEXT NN", "created_at INTEGER NN", "updated_at INTEGER NN"}},
    {"serp_snapshots",
     {"id INTEGER PK", "store TEXT NN", "country TEXT NN", "phrase TEXT NN", "day TEXT NN",
      "result_ids TEXT NN", "top TEXT NN", "volume INTEGER", "difficulty INTEGER",
      "checked_at INTEGER NN"}},
    {"popularity",
     {"id INTEGER PK", "store TEXT NN", "country TEXT NN", "phrase TEXT NN", "source TEXT NN",
      "score INTEGER NN", "raw REAL NN", "fetched_at INTEGER NN"}},
    {"jobs",
     {"id INTEGER PK", "kind TEXT NN", "project_id INTEGER", "state TEXT NN ='queued'",
      "manual INTEGER NN =0", "priority INTEGER NN =0", "payload TEXT", "done_units INTEGER NN =0",
      "total_units INTEGER NN =0", "message TEXT", "error TEXT", "created_at INTEGER NN",
      "started_at INTEGER", "finished_at INTEGER", "duration_ms INTEGER"}},
    {"chat_messages",
     {"id INTEGER PK", "project_id INTEGER NN", "scope TEXT NN", "role TEXT NN", "content TEXT NN",
      "actions TEXT", "created_at INTEGER NN"}},
    {"optimizer_state",
     {"project_id INTEGER PK", "schema_version INTEGER NN", "revision INTEGER NN", "state TEXT NN",
      "updated_at INTEGER NN"}},
    {"settings", {"key TEXT NN PK", "value TEXT NN", "updated_at INTEGER NN"}},
    {"imports",
     {"id INTEGER PK", "format TEXT NN", "path TEXT NN", "folder_id INTEGER",
      "state TEXT NN ='pending'", "rows_total INTEGER NN =0", "rows_imported INTEGER NN =0",
      "summary TEXT", "error TEXT", "created_at INTEGER NN", "finished_at INTEGER"}},
    {"rank_alerts",
     {"id INTEGER PK", "project_id INTEGER NN", "keyword_id INTEGER NN", "country TEXT NN",
      "phrase TEXT NN", "day TEXT NN", "from_rank INTEGER", "to_rank INTEGER",
      "created_at INTEGER NN", "seen_at INTEGER"}},
    {"check_log",
     {"id INTEGER PK", "project_id INTEGER", "job_id INTEGER", "store TEXT NN", "country TEXT NN",
      "phrase TEXT NN", "outcome TEXT NN", "error TEXT", "duration_ms INTEGER",
      "checked_at INTEGER NN"}},
};

// "table(columns)[ UNIQUE][ PARTIAL]".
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
};

class OpenFile : public ::testing::Test {
  protected:
    std::filesystem::path path() const { return dir / "vorlaquin.db"; }
    StorageResult<DbHandle> open(std::span<const MigrationStep> steps = migration_steps()) {
        auto conn = Connection::open(path());
        EXPECT_TRUE(conn);
        return open_and_migrate_with(std::move(*conn), path(), steps);
    }
    // A fresh connection that bypasses the runner.
    Connection raw() { return std::move(*Connection::open(path())); }
    std::int64_t user_version() {
        auto conn = raw();
        return *query_one(conn, "PRAGMA user_version", first_column<std::int64_t>);
    }
    testkit::TempDir dir;
};

TEST_F(OpenFile, NewFileGetsVersionOneSchemaInWalModeWithForeignKeys) {
    testkit::LogCapture log;
    auto handle = open(migration_steps().first(1));
    ASSERT_TRUE(handle) << handle.error().message();
    EXPECT_EQ(handle->reader_path, path());
    EXPECT_EQ(handle->readers->idle_count(), 0u);
    EXPECT_FALSE(handle->writer->poisoned());

    auto writer = *handle->writer->lock();
    Connection& conn = *writer;
    EXPECT_EQ(*query_one(conn, "PRAGMA journal_mode", first_column<std::string>), "wal");
    EXPECT_EQ(*query_one(conn, "PRAGMA foreign_keys", first_column<std::int64_t>), 1);
    EXPECT_EQ(*query_one(conn, "PRAGMA synchronous", first_column<std::int64_t>), 1);  // NORMAL
    EXPECT_EQ(*read_user_version(conn), 1u);
    EXPECT_EQ(testing::actual_tables(conn), expected_tables);
    EXPECT_EQ(testing::actual_indexes(conn), expected_indexes);
    EXPECT_TRUE(log.with_message("sqlite WAL mode unavailable").empty());

    auto applied = log.with_message("applied storage migration");
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].target, "storage::schema");
    EXPECT_EQ(*applied[0].field("version"), "1");
}

TEST_F(OpenFile, CurrentFileRunsNoStep) {
    ASSERT_TRUE(open());
    testkit::LogCapture log;
    ASSERT_TRUE(open());
    EXPECT_TRUE(log.with_message("applied storage migration").empty());
    EXPECT_EQ(user_version(), 33);
}

TEST_F(OpenFile, NewerSchemaIsRefusedAndLeftUntouched) {
    {
        auto conn = raw();
        ASSERT_TRUE(conn.execute_batch("CREATE TABLE future (x); PRAGMA user_version = 34"));
    }
    auto handle = open();
    ASSERT_FALSE(handle);
    EXPECT_TRUE(handle.error().is<StorageError::SchemaTooNew>());
    EXPECT_EQ(handle.error().message(),
              "database schema version 34 is newer than this app supports (33)");
    EXPECT_EQ(user_version(), 34);
    auto conn = raw();
    EXPECT_EQ(
        *query_one(conn, "SELECT group_concat(name) FROM sqlite_master", first_column<std::string>),
        "future");
}

TEST_F(OpenFile, NegativeUserVersionIsInvalidInput) {
    {
        auto conn = raw();
        ASSERT_TRUE(conn.execute_batch("PRAGMA user_version = -1"));
    }
    EXPECT_EQ(testing::error_text(open()), "invalid input: bad user_version -1");
}

TEST_F(OpenFile, FailingStepKeepsEarlierStepsAndIsRetriedNextOpen) {
    int third_runs = 0;
    std::vector<MigrationStep> steps{
        MigrationStep::of_sql("CREATE TABLE a (x)"),
        MigrationStep::of_code([](Connection& c) { return c.execute_batch("CREATE TABLE b (x)"); }),
        MigrationStep::of_code([&](Connection& c) -> Status {
            ++third_runs;
            VQ_TRY(c.execute_batch("CREATE TABLE c (x)"));
            return unexpected(StorageError::conflict("step three"));
        }),
    };
    testkit::LogCapture log;
    EXPECT_EQ(testing::error_text(open(steps)), "conflict: step three");
    EXPECT_EQ(user_version(), 2);
    EXPECT_EQ(log.with_message("applied storage migration").size(), 2u);
    {
        auto conn = raw();
        EXPECT_EQ(*query_one(conn, "SELECT group_concat(name) FROM sqlite_master",
                             first_column<std::string>),
                  "a,b");
        EXPECT_FALSE(conn.in_transaction());
    }
    // A broken SQL step fails the same way, and the next open starts again at step 3.
    steps[2] = MigrationStep::of_sql("CREATE TABLE c (x); CREATE TABLE a (x)");
    EXPECT_EQ(testing::error_text(open(steps)), "database error: table a already exists");
    EXPECT_EQ(user_version(), 2);
    steps[2] = MigrationStep::of_sql("CREATE TABLE c (x)");
    ASSERT_TRUE(open(steps));
    EXPECT_EQ(user_version(), 3);
    EXPECT_EQ(third_runs, 1);
}

TEST(OpenMemory, SkipsFileSettingsAndRunsEveryStep) {
    testkit::LogCapture log;
    auto handle = open_and_migrate(std::move(*Connection::open_memory()), std::nullopt);
    ASSERT_TRUE(handle);
    EXPECT_FALSE(handle->reader_path);
    auto writer = *handle->writer->lock();
    EXPECT_EQ(*query_one(*writer, "PRAGMA journal_mode", first_column<std::string>), "memory");
    EXPECT_EQ(*query_one(*writer, "PRAGMA synchronous", first_column<std::int64_t>), 2);  // FULL
    EXPECT_EQ(*query_one(*writer, "PRAGMA foreign_keys", first_column<std::int64_t>), 1);
    EXPECT_EQ(*read_user_version(*writer), 33u);
    EXPECT_EQ(log.with_message("applied storage migration").size(), 33u);
    EXPECT_TRUE(log.with_message("sqlite WAL mode unavailable").empty());
}

TEST(OpenMemory, JournalModeOtherThanWalWarnsAndGoesOn) {
    // An in-memory connection answers "memory" to the WAL request, as a file system without WAL
    // support answers "delete".
    testkit::LogCapture log;
    auto handle = open_and_migrate(std::move(*Connection::open_memory()), "unused.db");
    ASSERT_TRUE(handle);
    auto warnings = log.with_message("sqlite WAL mode unavailable");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].level, LogLevel::warn);
    EXPECT_EQ(warnings[0].target, "storage::db");
    EXPECT_EQ(*warnings[0].field("mode"), "memory");
}

// The version-1 constraints that keep the data consistent.
TEST(SchemaV1, RefusesInconsistentRows) {
    testing::MemoryDb db;
    auto& c = db.conn();
    ASSERT_TRUE(c.execute_batch(
        "INSERT INTO projects (id, store, store_app_id, kind, name, main_country, created_at, "
        "updated_at) VALUES (1, 'apple', '42', 'mine', 'A', 'us', 0, 0);"
        "INSERT INTO keywords (id, project_id, label, source, section, created_at, updated_at) "
        "VALUES (1, 1, 'Photo', 'manual', 'listing', 0, 0);"
        "INSERT INTO serp_snapshots (store, country, phrase, day, result_ids, top, checked_at) "
        "VALUES ('apple', 'us', 'photo', '2024-03-05', '[]', '[]', 0)"));
    const char* refused[] = {
        "INSERT INTO projects (store, store_app_id, kind, name, main_country, created_at, "
        "updated_at) VALUES ('apple', 'x', 'brainstorm', 'B', 'us', 0, 0)",
        "INSERT INTO projects (store, kind, name, main_country, created_at, updated_at) VALUES "
        "('apple', 'mine', 'B', 'us', 0, 0)",
        "INSERT INTO projects (store, store_app_id, kind, name, main_country, created_at, "
        "updated_at) VALUES ('apple', '42', 'competitor', 'B', 'us', 0, 0)",
        "INSERT INTO keywords (project_id, label, source, section, created_at, updated_at) "
        "VALUES (1, 'PHOTO', 'manual', 'listing', 0, 0)",
        "INSERT INTO serp_snapshots (store, country, phrase, day, result_ids, top, checked_at) "
        "VALUES ('apple', 'us', 'PHOTO', '2024-03-05', '[]', '[]', 0)",
        "INSERT INTO settings (key, value, updated_at) VALUES ('k', 'not json', 0)",
        "INSERT INTO jobs (kind, payload, created_at) VALUES ('k', '{', 0)",
        "INSERT INTO popularity (store, country, phrase, source, score, raw, fetched_at) VALUES "
        "('apple', 'us', 'p', 'imported', 101, 0, 0)",
        "INSERT INTO project_markets (project_id, country) VALUES (99, 'us')",
    };
    for (const char* sql : refused) {
        auto r = c.execute_batch(sql);
        ASSERT_FALSE(r) << sql;
        EXPECT_TRUE(r.error().is_constraint_violation()) << sql;
    }
    // Any number of brainstorm projects; deleting a project cascades.
    ASSERT_TRUE(c.execute_batch(
        "INSERT INTO projects (store, kind, name, main_country, created_at, updated_at) VALUES "
        "('apple', 'brainstorm', 'B', 'us', 0, 0), ('apple', 'brainstorm', 'C', 'us', 0, 0);"
        "DELETE FROM projects WHERE id = 1"));
    EXPECT_EQ(*query_one(c, "SELECT count(*) FROM keywords", first_column<std::int64_t>), 0);
}

}  // namespace
}  // namespace vorlaquin::storage
