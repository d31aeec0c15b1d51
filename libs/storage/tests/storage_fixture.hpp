// A migrated in-memory database for repository tests, and small helpers to assert on results.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "vorlaquin/storage/db.hpp"

namespace vorlaquin::storage::testing {

inline UtcTime at_ms(std::int64_t ms) {
    return UtcTime{std::chrono::milliseconds{ms}};
}

// The writer of a freshly migrated in-memory database, locked for the test's lifetime.
class MemoryDb {
  public:
    MemoryDb() : handle_(open()), guard_(lock(handle_)) {}
    Connection& conn() { return *guard_; }
    DbHandle& handle() { return handle_; }

  private:
    static DbHandle open() {
        auto conn = Connection::open_memory();
        EXPECT_TRUE(conn.has_value());
        auto handle = open_and_migrate(std::move(*conn), std::nullopt);
        EXPECT_TRUE(handle.has_value()) << handle.error().message();
        return std::move(*handle);
    }
    static Writer::Guard lock(DbHandle& handle) { return std::move(*handle.writer->lock()); }

    DbHandle handle_;
    Writer::Guard guard_;
};

// The display text of a failed result ("" when it succeeded).
template <class R>
std::string error_text(const R& result) {
    return result ? std::string() : result.error().message();
}

// Asserts success and yields the value.
#define VQ_ASSERT_OK(expr)                                                       \
    ({                                                                           \
        auto&& vq_ok_ = (expr);                                                  \
        EXPECT_TRUE(vq_ok_.has_value()) << #expr << ": " << error_text(vq_ok_);  \
        if (!vq_ok_.has_value()) throw std::runtime_error("unexpected failure"); \
        ::vorlaquin::detail::try_value(vq_ok_);                                  \
    })

}  // namespace vorlaquin::storage::testing
