#include "vorlaquin/storage/connection.hpp"

#include <sqlite3.h>

#include <algorithm>

#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/storage/values.hpp"

namespace vorlaquin::storage {

// ---- Connection

StorageResult<Connection> Connection::open_with_flags(const std::string& target, int flags) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(target.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string text = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        int code = db != nullptr ? sqlite3_extended_errcode(db) : rc;
        sqlite3_close_v2(db);
        return unexpected(StorageError::sqlite(code, std::move(text)));
    }
    sqlite3_extended_result_codes(db, 1);
    return Connection(db);
}

StorageResult<Connection> Connection::open(const std::filesystem::path& path) {
    return open_with_flags(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

StorageResult<Connection> Connection::open_memory() {
    return open_with_flags(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

Connection::Connection(Connection&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), cache_(std::move(other.cache_)) {
    other.cache_.clear();
}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        close();
        db_ = std::exchange(other.db_, nullptr);
        cache_ = std::move(other.cache_);
        other.cache_.clear();
    }
    return *this;
}

Connection::~Connection() {
    close();
}

void Connection::close() {
    for (auto& entry : cache_) sqlite3_finalize(entry.second);
    cache_.clear();
    if (db_ != nullptr) {
        // close_v2 defers the close if a borrowed statement is still alive, instead of leaking.
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

StorageError Connection::last_error(int code) const {
    if (db_ == nullptr) return StorageError::sqlite(code, sqlite3_errstr(code));
    return StorageError::sqlite(sqlite3_extended_errcode(db_), sqlite3_errmsg(db_));
}

StorageResult<Statement> Connection::prepare(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) return unexpected(last_error(rc));
    if (stmt == nullptr) return unexpected(StorageError::sqlite(SQLITE_MISUSE, "empty statement"));
    return Statement(this, stmt, {}, false);
}

StorageResult<Statement> Connection::cached(std::string_view sql) {
    auto it = std::find_if(cache_.begin(), cache_.end(),
                           [&](const auto& entry) { return entry.first == sql; });
    if (it != cache_.end()) {
        Statement st(this, it->second, std::move(it->first), true);
        cache_.erase(it);
        return st;
    }
    auto st = VQ_TRY(prepare(sql));
    st.cached_ = true;
    st.cache_key_ = std::string(sql);
    return st;
}

void Connection::give_back(std::string sql, sqlite3_stmt* stmt) {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    cache_.emplace_front(std::move(sql), stmt);
    while (cache_.size() > statement_cache_size) {
        sqlite3_finalize(cache_.back().second);
        cache_.pop_back();
    }
}

Status Connection::execute_batch(std::string_view sql) {
    std::string text(sql);
    char* err = nullptr;
    int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string message = err != nullptr ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        return unexpected(StorageError::sqlite(sqlite3_extended_errcode(db_), std::move(message)));
    }
    return {};
}

Status Connection::set_busy_timeout(int milliseconds) {
    int rc = sqlite3_busy_timeout(db_, milliseconds);
    if (rc != SQLITE_OK) return unexpected(last_error(rc));
    return {};
}

bool Connection::in_transaction() const {
    return sqlite3_get_autocommit(db_) == 0;
}

std::int64_t Connection::last_insert_rowid() const {
    return sqlite3_last_insert_rowid(db_);
}

// ---- Statement

Statement::Statement(Statement&& other) noexcept
    : conn_(other.conn_),
      stmt_(std::exchange(other.stmt_, nullptr)),
      cache_key_(std::move(other.cache_key_)),
      cached_(other.cached_) {}

Statement::~Statement() {
    if (stmt_ == nullptr) return;
    if (cached_ && conn_ != nullptr && conn_->db_ != nullptr) {
        conn_->give_back(std::move(cache_key_), stmt_);
    } else {
        sqlite3_finalize(stmt_);
    }
}

int Statement::parameter_count() const {
    return sqlite3_bind_parameter_count(stmt_);
}

Status Statement::check_parameter_count(int given) const {
    int expected = parameter_count();
    if (expected != given) {
        return unexpected(StorageError::access(
            {.failure = DbFailure::parameter_count, .expected = expected, .given = given}));
    }
    return {};
}

namespace {
Status bind_result(Connection* conn, int rc) {
    if (rc != SQLITE_OK) return unexpected(conn->last_error(rc));
    return {};
}
}  // namespace

Status Statement::bind_null(int index) {
    return bind_result(conn_, sqlite3_bind_null(stmt_, index));
}

Status Statement::bind_int64(int index, std::int64_t value) {
    return bind_result(conn_, sqlite3_bind_int64(stmt_, index, value));
}

Status Statement::bind_double(int index, double value) {
    return bind_result(conn_, sqlite3_bind_double(stmt_, index, value));
}

Status Statement::bind_text(int index, std::string_view value) {
    // Text columns read back only as UTF-8, so other bytes never reach the table.
    if (!is_valid_utf8(value)) {
        return unexpected(StorageError::invalid_input(std::string(not_utf8_text)));
    }
    return bind_result(conn_, sqlite3_bind_text64(stmt_, index, value.data(), value.size(),
                                                  SQLITE_TRANSIENT, SQLITE_UTF8));
}

Status Statement::bind_blob(int index, std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return bind_result(conn_, sqlite3_bind_zeroblob(stmt_, index, 0));
    return bind_result(
        conn_, sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
}

StorageResult<bool> Statement::step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return unexpected(conn_->last_error(rc));
}

StorageResult<std::int64_t> Statement::run() {
    while (VQ_TRY(step())) {
    }
    return sqlite3_changes64(conn_->db_);
}

// ---- Binders

Status bind_param(Statement& st, int index, double value) {
    return st.bind_double(index, value);
}
Status bind_param(Statement& st, int index, std::string_view value) {
    return st.bind_text(index, value);
}
Status bind_param(Statement& st, int index, const std::string& value) {
    return st.bind_text(index, value);
}
Status bind_param(Statement& st, int index, const char* value) {
    return st.bind_text(index, value);
}
Status bind_param(Statement& st, int index, std::nullopt_t) {
    return st.bind_null(index);
}
Status bind_param(Statement& st, int index, UtcTime value) {
    return st.bind_int64(index, to_unix_ms(value));
}
Status bind_param(Statement& st, int index, Day value) {
    return st.bind_text(index, format_day(value));
}
Status bind_param(Statement& st, int index, const nlohmann::json& value) {
    return st.bind_text(index, to_compact_json(value));
}
Status bind_param(Statement& st, int index, const std::vector<std::uint8_t>& bytes) {
    return st.bind_blob(index, bytes);
}

// ---- Row

std::string_view sql_type_name(SqlType type) {
    switch (type) {
        case SqlType::integer:
            return "INTEGER";
        case SqlType::real:
            return "REAL";
        case SqlType::text:
            return "TEXT";
        case SqlType::blob:
            return "BLOB";
        case SqlType::null:
            return "NULL";
    }
    return "NULL";
}

int Row::column_count() const {
    return sqlite3_column_count(stmt_);
}

StorageResult<SqlType> Row::type(int index) const {
    if (index < 0 || index >= column_count()) {
        return unexpected(
            StorageError::access({.failure = DbFailure::column_index, .column = index}));
    }
    switch (sqlite3_column_type(stmt_, index)) {
        case SQLITE_INTEGER:
            return SqlType::integer;
        case SQLITE_FLOAT:
            return SqlType::real;
        case SQLITE_TEXT:
            return SqlType::text;
        case SQLITE_BLOB:
            return SqlType::blob;
        default:
            return SqlType::null;
    }
}

std::string Row::column_name(int index) const {
    const char* name = sqlite3_column_name(stmt_, index);
    return name != nullptr ? name : "";
}

std::int64_t Row::raw_int64(int index) const {
    return sqlite3_column_int64(stmt_, index);
}
double Row::raw_double(int index) const {
    return sqlite3_column_double(stmt_, index);
}
std::string_view Row::raw_text(int index) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
    if (text == nullptr) return {};
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index))};
}

namespace {
std::string type_text(const Row& row, int index) {
    auto type = row.type(index);
    return std::string(sql_type_name(type ? *type : SqlType::null));
}
}  // namespace

StorageError Row::column_type_error(int index) const {
    return StorageError::access({.failure = DbFailure::column_type,
                                 .column = index,
                                 .column_name = column_name(index),
                                 .sql_type = type_text(*this, index)});
}

StorageError Row::conversion_error(int index, std::string text) const {
    return StorageError::access({.failure = DbFailure::conversion,
                                 .text = std::move(text),
                                 .column = index,
                                 .sql_type = type_text(*this, index)});
}

StorageError Row::range_error(int index, std::int64_t value) const {
    return StorageError::access(
        {.failure = DbFailure::integral_range, .column = index, .value = value});
}

// ---- Column readers

namespace {

StorageResult<std::int64_t> integer_at(const Row& row, int index) {
    auto type = VQ_TRY(row.type(index));
    if (type != SqlType::integer) return unexpected(row.column_type_error(index));
    return row.raw_int64(index);
}

StorageResult<std::string_view> text_at(const Row& row, int index) {
    auto type = VQ_TRY(row.type(index));
    if (type != SqlType::text) return unexpected(row.column_type_error(index));
    return row.raw_text(index);
}

}  // namespace

Status read_column(const Row& row, int index, std::int64_t& out) {
    out = VQ_TRY(integer_at(row, index));
    return {};
}

Status read_column(const Row& row, int index, std::int32_t& out) {
    auto v = VQ_TRY(integer_at(row, index));
    if (v < INT32_MIN || v > INT32_MAX) return unexpected(row.range_error(index, v));
    out = static_cast<std::int32_t>(v);
    return {};
}

Status read_column(const Row& row, int index, std::uint32_t& out) {
    auto v = VQ_TRY(integer_at(row, index));
    if (v < 0 || v > static_cast<std::int64_t>(UINT32_MAX)) {
        return unexpected(row.range_error(index, v));
    }
    out = static_cast<std::uint32_t>(v);
    return {};
}

Status read_column(const Row& row, int index, std::uint8_t& out) {
    auto v = VQ_TRY(integer_at(row, index));
    if (v < 0 || v > 255) return unexpected(row.range_error(index, v));
    out = static_cast<std::uint8_t>(v);
    return {};
}

Status read_column(const Row& row, int index, std::uint64_t& out) {
    auto v = VQ_TRY(integer_at(row, index));
    out = v < 0 ? 0 : static_cast<std::uint64_t>(v);
    return {};
}

Status read_column(const Row& row, int index, bool& out) {
    out = VQ_TRY(integer_at(row, index)) != 0;
    return {};
}

Status read_column(const Row& row, int index, double& out) {
    auto type = VQ_TRY(row.type(index));
    if (type == SqlType::real) {
        out = row.raw_double(index);
    } else if (type == SqlType::integer) {
        out = static_cast<double>(row.raw_int64(index));
    } else {
        return unexpected(row.column_type_error(index));
    }
    return {};
}

Status read_column(const Row& row, int index, std::string& out) {
    auto text = VQ_TRY(text_at(row, index));
    if (!is_valid_utf8(text)) return unexpected(row.conversion_error(index, "invalid UTF-8"));
    out.assign(text);
    return {};
}

Status read_column(const Row& row, int index, UtcTime& out) {
    out = datetime_from_ms(VQ_TRY(integer_at(row, index)));
    return {};
}

Status read_column(const Row& row, int index, Day& out) {
    auto text = VQ_TRY(text_at(row, index));
    auto day = vorlaquin::parse_day(text);
    if (!day) {
        return unexpected(row.conversion_error(index, "invalid day '" + std::string(text) + "'"));
    }
    out = *day;
    return {};
}

Status read_column(const Row& row, int index, nlohmann::json& out) {
    auto text = VQ_TRY(text_at(row, index));
    auto parsed = parse_json(text);
    if (!parsed) return unexpected(row.conversion_error(index, parsed.error()));
    out = std::move(*parsed);
    return {};
}

Status read_column(const Row& row, int index, std::vector<std::string>& out) {
    Json doc;
    VQ_TRY(read_column(row, index, doc));
    if (!doc.is_array()) return unexpected(row.conversion_error(index, "expected a JSON array"));
    out.clear();
    for (const auto& item : doc) {
        if (!item.is_string()) {
            return unexpected(row.conversion_error(index, "expected an array of strings"));
        }
        out.push_back(item.get<std::string>());
    }
    return {};
}

}  // namespace vorlaquin::storage
