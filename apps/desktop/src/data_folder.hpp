// Where the program keeps its data and how the folder and the database file are prepared.
//
// The data folder is VORLAQUIN_DATA_DIR when it is set, valid UTF-8 and not blank (used exactly as
// written), else $XDG_DATA_HOME/com.vorlaquin.desktop, else ~/.local/share/com.vorlaquin.desktop.
// Files there hold user data: the folder gets 0700, vorlaquin.db and its -wal and -shm files 0600,
// at every start.
#pragma once

#include <filesystem>

#include "environment.hpp"
#include "startup_error.hpp"
#include "vorlaquin/base/result.hpp"

namespace vorlaquin::desktop {

inline constexpr const char* database_file_name = "vorlaquin.db";

// The platform folder named after the application identifier; NoDataFolder when neither
// XDG_DATA_HOME (absolute) nor HOME gives one.
Result<std::filesystem::path, StartupError> platform_data_dir(const Environment& env);

// The data folder. The platform folder is worked out first and its failure is fatal even when
// VORLAQUIN_DATA_DIR is set. Nothing is created here.
Result<std::filesystem::path, StartupError> resolve_data_dir(const Environment& env);

// Creates the folder with its missing parents (CreateDataFolder on failure), then restricts it to
// 0700; a failed restriction is only the warning "cannot restrict data dir permissions".
Result<void, StartupError> prepare_data_dir(const std::filesystem::path& data_dir);

// Makes sure `db_path` exists with mode 0600 without touching its content. Failures are
// OpenDatabase "io error: <reason>".
Result<void, StartupError> prepare_database_file(const std::filesystem::path& db_path);

}  // namespace vorlaquin::desktop
