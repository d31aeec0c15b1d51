#include "data_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "app_config.hpp"
#include "vorlaquin/base/data_folder.hpp"
#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::desktop {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view bootstrap_target = "vorlaquin_desktop_lib::bootstrap";

std::string os_reason(int err) {
    return std::generic_category().message(err);
}

// A variable that is set, valid UTF-8 and not blank.
std::optional<std::string> usable(const Environment& env, std::string_view name) {
    return usable_env(env.get, name);
}

}  // namespace

Result<fs::path, StartupError> platform_data_dir(const Environment& env) {
    if (auto folder = platform_data_folder(env.get)) return *folder;
    return unexpected(StartupError::no_data_folder("neither XDG_DATA_HOME nor HOME is set"));
}

Result<fs::path, StartupError> resolve_data_dir(const Environment& env) {
    auto platform = VQ_TRY(platform_data_dir(env));
    if (auto chosen = usable(env, "VORLAQUIN_DATA_DIR")) return fs::path(*chosen);
    return platform;
}

Result<void, StartupError> prepare_data_dir(const fs::path& data_dir) {
    std::error_code ec;
    fs::create_directories(data_dir, ec);
    if (ec) return unexpected(StartupError::create_data_folder(data_dir.string(), ec.message()));
    if (::chmod(data_dir.c_str(), 0700) != 0) {
        log_event(LogLevel::warn, bootstrap_target, "cannot restrict data dir permissions",
                  {{"error", os_reason(errno)}});
    }
    return {};
}

Result<void, StartupError> prepare_database_file(const fs::path& db_path) {
    auto io_failure = [](std::string reason) {
        return unexpected(StartupError::open_database("io error: " + reason));
    };
    if (auto parent = db_path.parent_path(); !parent.empty()) {
        std::error_code ec;
        fs::create_directories(parent, ec);
        if (ec) return io_failure(ec.message());
    }
    const int fd = ::open(db_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return io_failure(os_reason(errno));
    const int changed = ::fchmod(fd, 0600);
    const int err = errno;
    ::close(fd);
    if (changed != 0) return io_failure(os_reason(err));
    return {};
}

}  // namespace vorlaquin::desktop
