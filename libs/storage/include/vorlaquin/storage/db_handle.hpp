// How work reaches the database: the one writer connection behind a mutex, a pool of read-only
// connections for view reads (`with_reader`), and the all-or-nothing savepoint (`run_atomic`).
//
// Both mutexes carry a poisoned flag: when code holding one ends by an exception, the flag is set
// for the life of the process and every later attempt to take that mutex fails with LockPoisoned.
// Repository operations never lock; their callers hold the writer for the whole call.
#pragma once

#include <atomic>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "vorlaquin/storage/connection.hpp"

namespace vorlaquin::storage {

// A value behind a mutex with a poisoned flag.
template <class T>
class Guarded {
  public:
    class Guard {
      public:
        Guard(Guard&& other) noexcept
            : lock_(std::move(other.lock_)),
              owner_(std::exchange(other.owner_, nullptr)),
              exceptions_(other.exceptions_) {}
        Guard& operator=(Guard&&) = delete;
        ~Guard() {
            // An exception unwinding through the holder leaves the value in an unknown state.
            if (owner_ != nullptr && std::uncaught_exceptions() > exceptions_) {
                owner_->poisoned_.store(true);
            }
        }
        T& operator*() const { return owner_->value_; }
        T* operator->() const { return &owner_->value_; }

      private:
        friend class Guarded;
        explicit Guard(Guarded* owner)
            : lock_(owner->mutex_), owner_(owner), exceptions_(std::uncaught_exceptions()) {}
        std::unique_lock<std::mutex> lock_;
        Guarded* owner_;
        int exceptions_;
    };

    explicit Guarded(T value) : value_(std::move(value)) {}

    // Takes the mutex; LockPoisoned (with the mutex released) when the flag is set.
    StorageResult<Guard> lock() {
        Guard guard(this);
        if (poisoned_.load()) return unexpected(StorageError::lock_poisoned());
        return guard;
    }
    bool poisoned() const { return poisoned_.load(); }

  private:
    std::mutex mutex_;
    std::atomic<bool> poisoned_{false};
    T value_;
};

using Writer = Guarded<Connection>;

// Idle read-only connections, taken last-in first-out; at most `max_idle` are kept.
class ReaderPool {
  public:
    static constexpr std::size_t max_idle = 8;

    ReaderPool() : idle_(std::vector<Connection>{}) {}

    // The most recently returned idle connection, or none.
    StorageResult<std::optional<Connection>> take();
    // Keeps the connection when fewer than `max_idle` are idle, else closes it.
    Status give_back(Connection conn);
    std::size_t idle_count();

    // The pool's own mutex (for code that must inspect the idle list as a whole).
    Guarded<std::vector<Connection>>& idle() { return idle_; }

  private:
    Guarded<std::vector<Connection>> idle_;
};

struct DbHandle {
    std::shared_ptr<Writer> writer;
    std::shared_ptr<ReaderPool> readers;
    // When present, `with_reader` reads on pooled read-only connections on this file; when absent
    // (an in-memory database) reads run on the writer, under its mutex.
    std::optional<std::filesystem::path> reader_path;

    static DbHandle make(Connection writer, std::optional<std::filesystem::path> reader_path);
};

// A read-only connection (no per-connection mutex, extended result codes, 5 s busy timeout, 1 GiB
// memory map).
StorageResult<Connection> open_reader(const std::filesystem::path& path);

namespace detail {
Status with_reader(const DbHandle& handle, const std::function<void(Connection&)>& read);
Status savepoint_begin(Connection& conn);
void savepoint_rollback(Connection& conn);
Status savepoint_release(Connection& conn);
}  // namespace detail

// Runs `read(Connection&) -> StorageResult<T>` on a pooled reader (or on the writer when the handle
// has no path). A read's own failure is returned as is; LockPoisoned when a mutex is poisoned.
template <class F>
auto with_reader(const DbHandle& handle, F&& read) -> std::invoke_result_t<F&, Connection&> {
    std::optional<std::invoke_result_t<F&, Connection&>> result;
    VQ_TRY(detail::with_reader(handle, [&](Connection& conn) { result.emplace(read(conn)); }));
    return std::move(*result);
}

// Runs `body(Connection&) -> StorageResult<T>` inside the savepoint "storage_atomic": a failing
// body leaves none of its changes and its error is returned; at the outermost level the release
// commits. A failing release is rolled back (no transaction stays open) and its error returned.
template <class F>
auto run_atomic(Connection& conn, F&& body) -> std::invoke_result_t<F&, Connection&> {
    VQ_TRY(detail::savepoint_begin(conn));
    std::optional<std::invoke_result_t<F&, Connection&>> result;
    try {
        result.emplace(body(conn));
    } catch (...) {
        detail::savepoint_rollback(conn);
        throw;
    }
    if (!*result) {
        detail::savepoint_rollback(conn);
        return std::move(*result);
    }
    VQ_TRY(detail::savepoint_release(conn));
    return std::move(*result);
}

}  // namespace vorlaquin::storage
