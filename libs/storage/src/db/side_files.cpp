#include "vorlaquin/storage/side_files.hpp"

#include <system_error>

namespace vorlaquin::storage {

Status restrict_database_side_files(const std::filesystem::path& database) {
    namespace fs = std::filesystem;
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path side = database;
        side += suffix;
        std::error_code error;
        if (!fs::exists(fs::status(side, error)) || error) continue;
        fs::permissions(side, fs::perms::owner_read | fs::perms::owner_write,
                        fs::perm_options::replace, error);
        if (error) return unexpected(StorageError::io(error.message()));
    }
    return {};
}

}  // namespace vorlaquin::storage
