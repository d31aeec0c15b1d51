// Opening `vorlaquin.db`: connection options, the schema version check and the migration runner.
//
// `open_and_migrate` is called once per process, on the start-up's thread, before anything else
// uses the database. It owns the connection it is given: on success the connection moves into the
// returned handle; on any failure it is closed before the error is returned.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "vorlaquin/storage/db_handle.hpp"

namespace vorlaquin::storage {

// One entry of the migration list: SQL text run as one batch, or a code step run on the connection.
// Either runs inside the step's transaction.
struct MigrationStep {
    using Code = std::function<Status(Connection&)>;

    std::string_view sql;  // used when `code` is empty
    Code code;

    static MigrationStep of_sql(std::string_view text) { return {text, {}}; }
    static MigrationStep of_code(Code fn) { return {{}, std::move(fn)}; }
};

// The program's migration list; step N (1-based) brings a file to schema version N.
std::span<const MigrationStep> migration_steps();
// The newest schema version this program knows: the size of the migration list.
std::uint32_t supported_schema_version();

// The file's `user_version`; a value outside 0..4294967295 is InvalidInput "bad user_version {}".
StorageResult<std::uint32_t> read_user_version(Connection& conn);

// Sets the connection options, refuses a newer schema (SchemaTooNew), applies the pending steps one
// transaction each, and gives the handle. `path` is absent for an in-memory database (no journal
// mode or synchronous level then, and reads run on the writer).
StorageResult<DbHandle> open_and_migrate(Connection conn,
                                         std::optional<std::filesystem::path> path);

// The same with another migration list (tests); `supported` is the list's size.
StorageResult<DbHandle> open_and_migrate_with(Connection conn,
                                              std::optional<std::filesystem::path> path,
                                              std::span<const MigrationStep> steps);

}  // namespace vorlaquin::storage
