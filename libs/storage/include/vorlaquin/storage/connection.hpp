// The statement layer: an owned SQLite connection with its cache of prepared statements,
// statements, rows, typed column readers and parameter binders, and the few query shapes every
// repository uses.
//
// A Connection is used by one thread at a time. Statements and rows borrow their connection and
// must not outlive it. Every failure is a `StorageError` (`Database` for SQLite and row-reading
// failures).
//
// Reading a row: `row.read(first, a, b, c)` reads consecutive columns into the given fields, each
// by its type (see `read_column`), and stops at the first failure. A repository writes its column
// list once and reads the fields in that order, so the select and the row reader cannot drift
// apart.
#pragma once

#include <cstdint>
#include <filesystem>
#include <list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/base/result.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/storage/error.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace vorlaquin::storage {

template <class T>
using StorageResult = Result<T, StorageError>;
using Status = StorageResult<void>;

class Statement;

// One SQLite connection (RAII: closed on destruction, after finalizing its cached statements).
class Connection {
  public:
    // The number of prepared statements each connection keeps, least recently used evicted first.
    static constexpr std::size_t statement_cache_size = 16;

    // Opens (creating when missing) a read-write file, extended result codes on.
    static StorageResult<Connection> open(const std::filesystem::path& path);
    // A private in-memory database.
    static StorageResult<Connection> open_memory();
    // Opens with explicit SQLite open flags (SQLITE_OPEN_*), extended result codes on.
    static StorageResult<Connection> open_with_flags(const std::string& target, int flags);

    Connection() = default;
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    bool is_open() const { return db_ != nullptr; }
    sqlite3* raw() const { return db_; }

    // A one-off statement, finalized when it goes out of scope.
    StorageResult<Statement> prepare(std::string_view sql);
    // A statement from the cache (prepared on a miss); reset, unbound and put back when released.
    StorageResult<Statement> cached(std::string_view sql);
    // Runs one or more statements without parameters or rows (schema text, pragmas, savepoints).
    Status execute_batch(std::string_view sql);

    Status set_busy_timeout(int milliseconds);
    // True while a transaction (or savepoint) is open.
    bool in_transaction() const;
    std::int64_t last_insert_rowid() const;
    std::size_t cached_statement_count() const { return cache_.size(); }

    // The error for the connection's most recent failure.
    StorageError last_error(int code) const;

  private:
    friend class Statement;
    explicit Connection(sqlite3* db) : db_(db) {}
    void close();
    void give_back(std::string sql, sqlite3_stmt* stmt);

    sqlite3* db_ = nullptr;
    std::list<std::pair<std::string, sqlite3_stmt*>> cache_;  // most recently used first
};

// SQL storage class of a column value.
enum class SqlType { integer, real, text, blob, null };
std::string_view sql_type_name(SqlType type);

// The current row of a statement; valid until the statement steps again.
class Row {
  public:
    explicit Row(sqlite3_stmt* stmt) : stmt_(stmt) {}

    int column_count() const;
    // Fails with the column-index failure when `index` is out of range.
    StorageResult<SqlType> type(int index) const;
    std::string column_name(int index) const;
    // Raw access; the caller has checked the type.
    std::int64_t raw_int64(int index) const;
    double raw_double(int index) const;
    std::string_view raw_text(int index) const;

    // Failures naming this row's column.
    StorageError column_type_error(int index) const;
    StorageError conversion_error(int index, std::string text) const;
    StorageError range_error(int index, std::int64_t value) const;

    template <class T>
    StorageResult<T> get(int index) const;
    // Reads columns first, first + 1, ... into `out...` in order.
    template <class... T>
    Status read(int first, T&... out) const;

  private:
    sqlite3_stmt* stmt_;
};

// Typed column readers. NULL is a column-type failure except for std::optional (absent).
Status read_column(const Row& row, int index, std::int64_t& out);
Status read_column(const Row& row, int index, std::int32_t& out);
Status read_column(const Row& row, int index, std::uint32_t& out);  // 0..4294967295
Status read_column(const Row& row, int index, std::uint8_t& out);   // 0..255
Status read_column(const Row& row, int index, std::uint64_t& out);  // negatives read as 0
Status read_column(const Row& row, int index, bool& out);           // any non-zero integer is true
Status read_column(const Row& row, int index, double& out);         // REAL, or INTEGER as float
Status read_column(const Row& row, int index, std::string& out);
Status read_column(const Row& row, int index, UtcTime& out);         // Unix milliseconds
Status read_column(const Row& row, int index, Day& out);             // 'YYYY-MM-DD'
Status read_column(const Row& row, int index, nlohmann::json& out);  // JSON text
// A JSON array of strings.
Status read_column(const Row& row, int index, std::vector<std::string>& out);

template <class T>
Status read_column(const Row& row, int index, std::optional<T>& out) {
    auto type = row.type(index);
    if (!type) return unexpected(type.error());
    if (*type == SqlType::null) {
        out.reset();
        return {};
    }
    T value{};
    VQ_TRY(read_column(row, index, value));
    out = std::move(value);
    return {};
}

template <class T>
StorageResult<T> Row::get(int index) const {
    T value{};
    VQ_TRY(read_column(*this, index, value));
    return value;
}

template <class... T>
Status Row::read(int first, T&... out) const {
    Status status;
    int index = first;
    // Short-circuits at the first failure.
    (void)((status = read_column(*this, index++, out), status.has_value()) && ...);
    return status;
}

// The refusal of a text parameter that is not valid UTF-8.
inline constexpr std::string_view not_utf8_text = "text is not valid UTF-8";

// A prepared statement (RAII). From `Connection::cached` it returns to the cache when released.
class Statement {
  public:
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;
    ~Statement();

    int parameter_count() const;
    // Binds all parameters at once (?1 ... ?n); the count must match the statement's.
    template <class... A>
    Status bind(const A&... args);

    Status bind_null(int index);
    Status bind_int64(int index, std::int64_t value);
    Status bind_double(int index, double value);
    // Text that is not valid UTF-8 is refused with InvalidInput `not_utf8_text`, so no statement
    // ever writes what the column readers would refuse to read back.
    Status bind_text(int index, std::string_view value);
    // Bytes as a BLOB; empty bytes are a zero-length BLOB, not NULL.
    Status bind_blob(int index, std::span<const std::uint8_t> bytes);

    // Steps once: true when a row is available (read it with `row()`), false when done.
    StorageResult<bool> step();
    Row row() const { return Row(stmt_); }
    // Steps to the end; gives the number of rows the statement changed.
    StorageResult<std::int64_t> run();

  private:
    friend class Connection;
    Statement(Connection* conn, sqlite3_stmt* stmt, std::string cache_key, bool cached)
        : conn_(conn), stmt_(stmt), cache_key_(std::move(cache_key)), cached_(cached) {}
    Status check_parameter_count(int given) const;

    Connection* conn_;
    sqlite3_stmt* stmt_;
    std::string cache_key_;
    bool cached_;
};

// Typed parameter binders.
template <std::integral T>
Status bind_param(Statement& st, int index, T value) {
    if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(std::int64_t)) {
        // Unsigned 64-bit counts are stored as signed, clamped to the largest signed value.
        constexpr auto max = static_cast<std::uint64_t>(INT64_MAX);
        return st.bind_int64(index, static_cast<std::int64_t>(value > max ? max : value));
    } else {
        return st.bind_int64(index, static_cast<std::int64_t>(value));
    }
}
Status bind_param(Statement& st, int index, double value);
Status bind_param(Statement& st, int index, std::string_view value);
Status bind_param(Statement& st, int index, const std::string& value);
Status bind_param(Statement& st, int index, const char* value);
Status bind_param(Statement& st, int index, std::nullopt_t);
Status bind_param(Statement& st, int index, UtcTime value);                // Unix milliseconds
Status bind_param(Statement& st, int index, Day value);                    // 'YYYY-MM-DD'
Status bind_param(Statement& st, int index, const nlohmann::json& value);  // compact JSON text
Status bind_param(Statement& st, int index, const std::vector<std::uint8_t>& bytes);  // BLOB
template <class T>
Status bind_param(Statement& st, int index, const std::optional<T>& value) {
    if (!value) return st.bind_null(index);
    return bind_param(st, index, *value);
}

template <class... A>
Status Statement::bind(const A&... args) {
    VQ_TRY(check_parameter_count(static_cast<int>(sizeof...(A))));
    Status status;
    int index = 1;
    (void)((status = bind_param(*this, index++, args), status.has_value()) && ...);
    return status;
}

// ---- Query shapes. One-off statements for single rows and single writes; cached statements for
// lists and for statements run many times. `reader` is a function (const Row&) -> StorageResult<T>.

template <class F>
using RowValue = typename std::invoke_result_t<F&, const Row&>::value_type;

// Runs a write; gives the number of rows changed.
template <class... A>
StorageResult<std::int64_t> execute(Connection& conn, std::string_view sql, const A&... args) {
    auto st = VQ_TRY(conn.prepare(sql));
    VQ_TRY(st.bind(args...));
    return st.run();
}

// The same through the statement cache.
template <class... A>
StorageResult<std::int64_t> execute_cached(Connection& conn, std::string_view sql,
                                           const A&... args) {
    auto st = VQ_TRY(conn.cached(sql));
    VQ_TRY(st.bind(args...));
    return st.run();
}

// The first row, or nothing.
template <class F, class... A>
StorageResult<std::optional<RowValue<F>>> query_optional(Connection& conn, std::string_view sql,
                                                         F&& reader, const A&... args) {
    auto st = VQ_TRY(conn.prepare(sql));
    VQ_TRY(st.bind(args...));
    if (!VQ_TRY(st.step())) return std::optional<RowValue<F>>{};
    return std::optional<RowValue<F>>{VQ_TRY(reader(st.row()))};
}

// The first row; no row is the `no_row` Database failure.
template <class F, class... A>
StorageResult<RowValue<F>> query_one(Connection& conn, std::string_view sql, F&& reader,
                                     const A&... args) {
    auto row = VQ_TRY(query_optional(conn, sql, reader, args...));
    if (!row) return unexpected(StorageError::access({.failure = DbFailure::no_row}));
    return std::move(*row);
}

// Every row, through the statement cache. The first failing row fails the whole list.
template <class F, class... A>
StorageResult<std::vector<RowValue<F>>> query_list(Connection& conn, std::string_view sql,
                                                   F&& reader, const A&... args) {
    auto st = VQ_TRY(conn.cached(sql));
    VQ_TRY(st.bind(args...));
    std::vector<RowValue<F>> out;
    while (VQ_TRY(st.step())) out.push_back(VQ_TRY(reader(st.row())));
    return out;
}

// A reader of a single column 0 value, for `query_*`: `query_one(c, sql, first_column<i64>)`.
template <class T>
StorageResult<T> first_column(const Row& row) {
    return row.get<T>(0);
}

// Turns an absent row into NotFound(entity, id).
template <class T, class Id>
StorageResult<T> found_or(StorageResult<std::optional<T>> row, std::string_view entity,
                          const Id& id) {
    if (!row) return unexpected(std::move(row).error());
    if (!*row) {
        if constexpr (std::is_integral_v<Id>) {
            return unexpected(StorageError::not_found(std::string(entity), std::int64_t{id}));
        } else {
            return unexpected(StorageError::not_found(std::string(entity), std::string(id)));
        }
    }
    return std::move(**row);
}

// Turns a UNIQUE failure of `result` into Conflict(message); other failures (a CHECK, a missing
// parent row) pass through, so they are never reported as a duplicate.
template <class T>
StorageResult<T> unique_violation_as_conflict(StorageResult<T> result, std::string_view message) {
    if (!result && result.error().is_unique_violation()) {
        return unexpected(StorageError::conflict(std::string(message)));
    }
    return result;
}

}  // namespace vorlaquin::storage
