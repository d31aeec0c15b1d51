#include <gtest/gtest.h>

#include <barrier>
#include <thread>

#include <nlohmann/json.hpp>

#include "storage_fixture.hpp"
#include "vorlaquin/storage/db_handle.hpp"
#include "vorlaquin/storage/values.hpp"
#include "vorlaquin/testkit/log_capture.hpp"
#include "vorlaquin/testkit/temp_dir.hpp"

namespace vorlaquin::storage {
namespace {

Connection memory() {
    return std::move(*Connection::open_memory());
}

template <class T>
StorageResult<T> read_value(Connection& conn, const std::string& sql) {
    return query_one(conn, sql, first_column<T>);
}

TEST(ColumnReaders, ReadTypedValuesAndReportAccessFailures) {
    auto conn = memory();
    EXPECT_EQ(*read_value<bool>(conn, "SELECT 2"), true);
    EXPECT_EQ(*read_value<bool>(conn, "SELECT 0"), false);
    EXPECT_EQ(*read_value<double>(conn, "SELECT 3"), 3.0);
    EXPECT_EQ(*read_value<std::uint8_t>(conn, "SELECT 255"), 255);
    EXPECT_EQ(*read_value<std::uint32_t>(conn, "SELECT 4294967295"), 4294967295u);
    EXPECT_EQ(*read_value<std::uint64_t>(conn, "SELECT -5"), 0u);
    EXPECT_EQ(*read_value<std::optional<std::string>>(conn, "SELECT NULL"), std::nullopt);
    EXPECT_EQ(*read_value<Store>(conn, "SELECT 'google'"), Store::google);
    EXPECT_EQ((*read_value<std::vector<std::string>>(conn, "SELECT '[\"a\",\"b\"]'")),
              (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ((*read_value<nlohmann::json>(conn, "SELECT '{\"a\":1}'"))["a"], 1);
    using namespace std::chrono;
    EXPECT_EQ(*read_value<Day>(conn, "SELECT '2024-03-05'"), Day{year{2024} / March / 5});

    const std::pair<StorageResult<std::int64_t>, std::string> failures[] = {
        {read_value<std::int64_t>(conn, "SELECT 'x' AS label"),
         "database error: invalid column type TEXT at index 0, name label"},
        {read_value<std::int64_t>(conn, "SELECT 1 WHERE 0"),
         "database error: Query returned no rows"},
        {query_one(conn, "SELECT 1", [](const Row& r) { return r.get<std::int64_t>(3); }),
         "database error: invalid column index: 3"},
        {read_value<std::uint8_t>(conn, "SELECT 256").map([](auto v) { return std::int64_t{v}; }),
         "database error: integral value out of range at index 0: 256"},
        {read_value<std::uint32_t>(conn, "SELECT -1").map([](auto v) { return std::int64_t{v}; }),
         "database error: integral value out of range at index 0: -1"},
        {query_one(conn, "SELECT ?1 + ?2", first_column<std::int64_t>, 1),
         "database error: wrong number of parameters: got 1, expected 2"},
        {read_value<Day>(conn, "SELECT '2024-3-5x'").map([](auto) { return std::int64_t{}; }),
         "database error: conversion error from type TEXT at index 0: invalid day '2024-3-5x'"},
        {read_value<bool>(conn, "SELECT 'yes'").map([](auto) { return std::int64_t{}; }),
         "database error: invalid column type TEXT at index 0, name 'yes'"},
    };
    for (const auto& [result, text] : failures) EXPECT_EQ(testing::error_text(result), text);
}

TEST(ColumnReaders, EnumerationsCompareCaseSensitively) {
    auto conn = memory();
    const std::pair<std::string, std::string> cases[] = {
        {"SELECT 'Apple'", "unknown store 'Apple'"},
        {"SELECT 'APPLE_ADS'", "unknown popularity source 'APPLE_ADS'"},
        {"SELECT 'exact'", "unknown TermSource value 'exact'"},
    };
    EXPECT_EQ(testing::error_text(read_value<Store>(conn, cases[0].first)),
              "database error: conversion error from type TEXT at index 0: " + cases[0].second);
    EXPECT_EQ(
        testing::error_text(query_one(conn, cases[1].first,
                                      [](const Row& r) { return popularity_source_column(r, 0); })),
        "database error: conversion error from type TEXT at index 0: " + cases[1].second);
    EXPECT_EQ(testing::error_text(query_one(conn, cases[2].first,
                                            [](const Row& r) { return term_source_column(r, 0); })),
              "database error: conversion error from type TEXT at index 0: " + cases[2].second);
    auto null_store = read_value<Store>(conn, "SELECT NULL AS store");
    ASSERT_FALSE(null_store);
    EXPECT_EQ(null_store.error().get<StorageError::Database>()->failure, DbFailure::column_type);
}

TEST(Binders, StoreConventionalForms) {
    auto conn = memory();
    auto got = query_one(
        conn, "SELECT typeof(?1), ?1, ?2, ?3, ?4, typeof(?5)",
        [](const Row& r) -> StorageResult<std::string> {
            std::string a, b, c, d, e;
            std::int64_t clamped = 0;
            VQ_TRY(r.read(0, a, clamped, b, c, d));
            e = VQ_TRY(r.get<std::string>(5));
            return a + "|" + std::to_string(clamped) + "|" + b + "|" + c + "|" + d + "|" + e;
        },
        std::uint64_t{UINT64_MAX}, Store::apple, Day{std::chrono::year{2024} / 1 / 2},
        nlohmann::json{{"a", 1}}, std::optional<int>{});
    EXPECT_EQ(*got, "integer|9223372036854775807|apple|2024-01-02|{\"a\":1}|null");
}

// Every text column reads back only UTF-8, so no binding writes anything else; bytes go as BLOBs.
TEST(Binders, RefuseTextThatIsNotUtf8AndKeepBytesAsBlobs) {
    auto conn = memory();
    ASSERT_TRUE(conn.execute_batch("CREATE TABLE t (s TEXT, b BLOB)"));
    constexpr std::string_view insert_text = "INSERT INTO t (s) VALUES (?1)";
    for (const std::string_view bad :
         {std::string_view("caf\xe9"), std::string_view("\xff"), std::string_view("ab\xc3")}) {
        EXPECT_EQ(testing::error_text(execute(conn, insert_text, bad)),
                  "invalid input: text is not valid UTF-8");
        EXPECT_EQ(testing::error_text(execute(conn, insert_text, std::string(bad))),
                  "invalid input: text is not valid UTF-8");
        EXPECT_EQ(testing::error_text(execute_cached(conn, insert_text,
                                                     std::optional<std::string>(std::string(bad)))),
                  "invalid input: text is not valid UTF-8");
    }
    EXPECT_EQ(*read_value<std::int64_t>(conn, "SELECT count(*) FROM t"), 0);
    EXPECT_TRUE(execute(conn, insert_text, std::string_view("caf\u00e9")));
    // A JSON document is written with the bytes replaced, so it is never refused.
    EXPECT_TRUE(execute(conn, insert_text, nlohmann::json{{"a", "caf\xe9"}}));
    EXPECT_EQ(*read_value<std::int64_t>(conn, "SELECT count(*) FROM t"), 2);

    const std::vector<std::uint8_t> bytes{0xff, 0x00, 0xe9};
    EXPECT_TRUE(execute(conn, "INSERT INTO t (b) VALUES (?1)", bytes));
    EXPECT_TRUE(execute(conn, "INSERT INTO t (b) VALUES (?1)", std::vector<std::uint8_t>{}));
    EXPECT_EQ(
        *read_value<std::string>(conn,
                                 "SELECT group_concat(typeof(b) || ':' || hex(b), ',') FROM t "
                                 "WHERE b IS NOT NULL"),
        "blob:FF00E9,blob:");
}

TEST(StatementCache, KeepsSixteenMostRecentlyUsed) {
    auto conn = memory();
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(query_list(conn, "SELECT " + std::to_string(i), first_column<std::int64_t>));
    }
    EXPECT_EQ(conn.cached_statement_count(), Connection::statement_cache_size);
    // A cached statement comes back reset and unbound: the same text gives fresh results.
    for (int v : {1, 2}) {
        auto rows = query_list(conn, "SELECT ?1", first_column<std::int64_t>, v);
        ASSERT_TRUE(rows);
        EXPECT_EQ(rows->at(0), v);
    }
    // While in use a statement is out of the cache.
    auto st = conn.cached("SELECT ?1");
    ASSERT_TRUE(st);
    EXPECT_EQ(conn.cached_statement_count(), Connection::statement_cache_size - 1);
}

class RunAtomic : public ::testing::Test {
  protected:
    RunAtomic() : conn(memory()) {
        EXPECT_TRUE(conn.execute_batch(
            "PRAGMA foreign_keys = ON; CREATE TABLE parent (id INTEGER PRIMARY KEY);"
            "CREATE TABLE child (parent_id INTEGER REFERENCES parent(id));"
            "CREATE TABLE t (x INTEGER)"));
    }
    std::int64_t count(const char* table) {
        return *read_value<std::int64_t>(conn, std::string("SELECT count(*) FROM ") + table);
    }
    Connection conn;
};

TEST_F(RunAtomic, FailingBodyLeavesNoRowsAndReturnsItsError) {
    auto result = run_atomic(conn, [](Connection& c) -> StorageResult<int> {
        VQ_TRY(execute(c, "INSERT INTO t VALUES (1)"));
        return unexpected(StorageError::conflict("stop"));
    });
    EXPECT_EQ(testing::error_text(result), "conflict: stop");
    EXPECT_EQ(count("t"), 0);
    EXPECT_FALSE(conn.in_transaction());
}

TEST_F(RunAtomic, SucceedingBodyCommitsAndInnerFailureKeepsOuterWork) {
    auto result = run_atomic(conn, [](Connection& c) -> StorageResult<int> {
        VQ_TRY(execute(c, "INSERT INTO t VALUES (1)"));
        auto inner = run_atomic(c, [](Connection& c2) -> Status {
            VQ_TRY(execute(c2, "INSERT INTO t VALUES (2)"));
            return unexpected(StorageError::conflict("inner"));
        });
        EXPECT_FALSE(inner);
        return 7;
    });
    EXPECT_EQ(*result, 7);
    EXPECT_FALSE(conn.in_transaction());
    EXPECT_EQ(count("t"), 1);
}

TEST_F(RunAtomic, FailedReleaseRollsBackReportsAndLeavesNoTransaction) {
    testkit::LogCapture log;
    auto result = run_atomic(conn, [](Connection& c) -> Status {
        // Foreign keys checked only at commit: the release of the outermost savepoint fails.
        VQ_TRY(c.execute_batch("PRAGMA defer_foreign_keys = ON"));
        VQ_TRY(execute(c, "INSERT INTO t VALUES (1)"));
        VQ_TRY(execute(c, "INSERT INTO child VALUES (42)"));
        return {};
    });
    EXPECT_EQ(testing::error_text(result), "database error: FOREIGN KEY constraint failed");
    EXPECT_TRUE(result.error().is_constraint_violation());
    EXPECT_FALSE(conn.in_transaction());
    EXPECT_EQ(count("t"), 0);
    EXPECT_EQ(count("child"), 0);
    auto events = log.with_message("savepoint release failed");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].target, "storage::sql");
    EXPECT_EQ(*events[0].field("error"), "database error: FOREIGN KEY constraint failed");
    // The connection is usable afterwards.
    EXPECT_TRUE(
        run_atomic(conn, [](Connection& c) { return execute(c, "INSERT INTO t VALUES (2)"); }));
    EXPECT_EQ(count("t"), 1);
}

TEST(Guarded, AnExceptionWhileHoldingPoisonsForGood) {
    Guarded<int> value(1);
    try {
        auto guard = value.lock();
        ASSERT_TRUE(guard);
        throw std::runtime_error("boom");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(value.poisoned());
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(testing::error_text(value.lock()), "database lock poisoned");
    }
}

class ReaderPoolTest : public ::testing::Test {
  protected:
    ReaderPoolTest() {
        auto conn = Connection::open(dir / "pool.db");
        EXPECT_TRUE(conn);
        handle = std::move(*open_and_migrate(std::move(*conn), dir / "pool.db"));
    }
    testkit::TempDir dir;
    DbHandle handle;
};

TEST_F(ReaderPoolTest, NinthConcurrentReaderOpensAndOnlyEightStayIdle) {
    constexpr int readers = 9;
    std::barrier all_open(readers);
    std::vector<std::jthread> threads;
    std::atomic<int> ok{0};
    for (int i = 0; i < readers; ++i) {
        threads.emplace_back([&] {
            auto r = with_reader(handle, [&](Connection& c) {
                all_open.arrive_and_wait();  // every read holds its own connection at once
                return read_value<std::int64_t>(c, "SELECT count(*) FROM projects");
            });
            if (r && *r == 0) ++ok;
        });
    }
    threads.clear();
    EXPECT_EQ(ok.load(), readers);
    EXPECT_EQ(handle.readers->idle_count(), ReaderPool::max_idle);
}

TEST_F(ReaderPoolTest, ReadersAreReadOnlyAndReusedLastInFirstOut) {
    sqlite3* first = nullptr;
    auto write = with_reader(handle, [&](Connection& c) {
        first = c.raw();
        return execute(c, "DELETE FROM projects");
    });
    EXPECT_FALSE(write);
    EXPECT_EQ(write.error().get<StorageError::Database>()->code, 8);  // SQLITE_READONLY
    auto again =
        with_reader(handle, [&](Connection& c) { return StorageResult<bool>(c.raw() == first); });
    EXPECT_TRUE(*again);
}

TEST_F(ReaderPoolTest, PoisonedPoolRefusesReads) {
    try {
        auto idle = handle.readers->idle().lock();
        throw std::runtime_error("boom");
    } catch (const std::runtime_error&) {
    }
    auto r = with_reader(handle, [](Connection&) { return StorageResult<int>(1); });
    EXPECT_EQ(testing::error_text(r), "database lock poisoned");
}

TEST(WithReader, WithoutPathReadsOnTheWriter) {
    auto handle = std::move(*open_and_migrate(memory(), std::nullopt));
    sqlite3* used = nullptr;
    // An in-memory database exists only on its own connection: the read must see its tables.
    auto r = with_reader(handle, [&](Connection& c) {
        used = c.raw();
        return read_value<std::int64_t>(c, "SELECT count(*) FROM projects");
    });
    EXPECT_EQ(*r, 0);
    EXPECT_EQ(used, (*handle.writer->lock())->raw());
    EXPECT_EQ(handle.readers->idle_count(), 0u);
}

}  // namespace
}  // namespace vorlaquin::storage
