// The database's side files (`<db>-wal`, `<db>-shm`) hold the same user data as the database and
// get the same owner-only permission bits.
#pragma once

#include <filesystem>

#include "vorlaquin/storage/connection.hpp"

namespace vorlaquin::storage {

// Sets 0600 on each of `<db_path>-wal` and `<db_path>-shm` that exists; a missing file is skipped.
// Io "io error: <reason>" when the bits cannot be set.
Status restrict_database_sidecars(const std::filesystem::path& db_path);

}  // namespace vorlaquin::storage
