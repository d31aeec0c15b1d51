#include "vorlaquin/storage/db_handle.hpp"

#include <sqlite3.h>

#include "vorlaquin/base/log.hpp"

namespace vorlaquin::storage {

namespace {
constexpr int busy_timeout_ms = 5000;
constexpr const char* log_target = "storage::sql";
}  // namespace

StorageResult<std::optional<Connection>> ReaderPool::take() {
    auto idle = VQ_TRY(idle_.lock());
    if (idle->empty()) return std::optional<Connection>{};
    std::optional<Connection> conn(std::move(idle->back()));
    idle->pop_back();
    return conn;
}

Status ReaderPool::give_back(Connection conn) {
    auto idle = VQ_TRY(idle_.lock());
    if (idle->size() < max_idle) idle->push_back(std::move(conn));
    return {};
}

std::size_t ReaderPool::idle_count() {
    auto idle = idle_.lock();
    return idle ? (*idle)->size() : 0;
}

DbHandle DbHandle::make(Connection writer, std::optional<std::filesystem::path> reader_path) {
    return DbHandle{std::make_shared<Writer>(std::move(writer)), std::make_shared<ReaderPool>(),
                    std::move(reader_path)};
}

StorageResult<Connection> open_reader(const std::filesystem::path& path) {
    auto conn = VQ_TRY(
        Connection::open_with_flags(path.string(), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX));
    VQ_TRY(conn.set_busy_timeout(busy_timeout_ms));
    VQ_TRY(conn.execute_batch("PRAGMA mmap_size = 1073741824"));
    return conn;
}

namespace detail {

Status with_reader(const DbHandle& handle, const std::function<void(Connection&)>& read) {
    if (!handle.reader_path) {
        auto writer = VQ_TRY(handle.writer->lock());
        read(*writer);
        return {};
    }
    auto pooled = VQ_TRY(handle.readers->take());
    Connection conn = pooled ? std::move(*pooled) : VQ_TRY(open_reader(*handle.reader_path));
    read(conn);
    // A pool poisoned meanwhile discards the result; the connection closes with `conn`.
    return handle.readers->give_back(std::move(conn));
}

Status savepoint_begin(Connection& conn) {
    return conn.execute_batch("SAVEPOINT storage_atomic");
}

void savepoint_rollback(Connection& conn) {
    auto rolled = conn.execute_batch("ROLLBACK TO storage_atomic; RELEASE storage_atomic");
    if (!rolled) {
        log_event(LogLevel::error, log_target, "savepoint rollback failed",
                  {{"error", rolled.error().message()}});
    }
}

Status savepoint_release(Connection& conn) {
    auto released = conn.execute_batch("RELEASE storage_atomic");
    if (released) return {};
    // A failed release (a deferred constraint at commit, a busy file) leaves the savepoint open;
    // undo it so no transaction lingers on the connection, and report the release's failure.
    log_event(LogLevel::error, log_target, "savepoint release failed",
              {{"error", released.error().message()}});
    savepoint_rollback(conn);
    return released;
}

}  // namespace detail

}  // namespace vorlaquin::storage
