// The database's write-ahead-log side files (`<db>-wal`, `<db>-shm`) hold the same user data as
// the database, so they get owner-only permission bits. The desktop start-up calls this right
// after the database has been opened and migrated.
#pragma once

#include <filesystem>

#include "vorlaquin/storage/connection.hpp"

namespace vorlaquin::storage {

// Sets mode 0600 on each side file that exists; a missing file, or one whose metadata cannot be
// read, is skipped (SQLite creates them on first write). `Io` when the bits cannot be set.
Status restrict_database_side_files(const std::filesystem::path& database);

}  // namespace vorlaquin::storage
