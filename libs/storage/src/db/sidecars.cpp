#include "vorlaquin/storage/sidecars.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace vorlaquin::storage {

Status restrict_database_sidecars(const std::filesystem::path& db_path) {
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string path = db_path.string() + suffix;
        if (::chmod(path.c_str(), 0600) != 0) {
            if (errno == ENOENT) continue;
            return unexpected(StorageError::io(std::generic_category().message(errno)));
        }
    }
    return {};
}

}  // namespace vorlaquin::storage
