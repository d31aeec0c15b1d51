#include <string>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/storage/db.hpp"

namespace vorlaquin::storage {

namespace {

constexpr int busy_timeout_ms = 5000;

Status run_step(Connection& conn, const MigrationStep& step, std::uint32_t version) {
    if (step.code) {
        VQ_TRY(step.code(conn));
    } else {
        VQ_TRY(conn.execute_batch(step.sql));
    }
    return conn.execute_batch("PRAGMA user_version = " + std::to_string(version));
}

void rollback_if_open(Connection& conn) {
    if (conn.in_transaction()) (void)conn.execute_batch("ROLLBACK");
}

Status apply_step(Connection& conn, const MigrationStep& step, std::uint32_t version) {
    VQ_TRY(conn.execute_batch("BEGIN DEFERRED"));
    if (auto done = run_step(conn, step, version); !done) {
        rollback_if_open(conn);
        return done;
    }
    auto committed = conn.execute_batch("COMMIT");
    rollback_if_open(conn);
    return committed;
}

Status migrate(Connection& conn, const std::optional<std::filesystem::path>& path,
               std::span<const MigrationStep> steps) {
    VQ_TRY(conn.set_busy_timeout(busy_timeout_ms));
    if (path) {
        auto mode = VQ_TRY(query_one(conn, "PRAGMA journal_mode = WAL", first_column<std::string>));
        if (!iequals_ascii(mode, "wal")) {
            log_event(LogLevel::warn, "storage::db", "sqlite WAL mode unavailable",
                      {{"mode", mode}});
        }
        VQ_TRY(conn.execute_batch("PRAGMA synchronous = NORMAL"));
    }
    VQ_TRY(conn.execute_batch("PRAGMA foreign_keys = ON"));

    const auto supported = static_cast<std::uint32_t>(steps.size());
    const std::uint32_t version = VQ_TRY(read_user_version(conn));
    if (version > supported) return unexpected(StorageError::schema_too_new(version, supported));

    for (std::uint32_t next = version + 1; next <= supported; ++next) {
        VQ_TRY(apply_step(conn, steps[next - 1], next));
        log_event(LogLevel::info, "storage::schema", "applied storage migration",
                  {{"version", std::to_string(next)}});
    }
    return {};
}

}  // namespace

StorageResult<std::uint32_t> read_user_version(Connection& conn) {
    auto value = VQ_TRY(query_one(conn, "PRAGMA user_version", first_column<std::int64_t>));
    if (value < 0 || value > static_cast<std::int64_t>(UINT32_MAX)) {
        return unexpected(StorageError::invalid_input("bad user_version " + std::to_string(value)));
    }
    return static_cast<std::uint32_t>(value);
}

std::uint32_t supported_schema_version() {
    return static_cast<std::uint32_t>(migration_steps().size());
}

StorageResult<DbHandle> open_and_migrate_with(Connection conn,
                                              std::optional<std::filesystem::path> path,
                                              std::span<const MigrationStep> steps) {
    // On failure `conn` is closed when it goes out of scope here.
    VQ_TRY(migrate(conn, path, steps));
    return DbHandle::make(std::move(conn), std::move(path));
}

StorageResult<DbHandle> open_and_migrate(Connection conn,
                                         std::optional<std::filesystem::path> path) {
    return open_and_migrate_with(std::move(conn), std::move(path), migration_steps());
}

}  // namespace vorlaquin::storage
