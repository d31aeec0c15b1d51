// vorlaquin-desktop entry point: finds the data folder, opens and migrates vorlaquin.db, and
// reports where it is. The full start-up (engine, IPC, window) builds on this.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/result.hpp"
#include "vorlaquin/storage/db.hpp"

namespace {

namespace fs = std::filesystem;
using vorlaquin::log_event;
using vorlaquin::LogLevel;

constexpr const char* app_folder = "com.vorlaquin.desktop";

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// VORLAQUIN_DATA_DIR, else $XDG_DATA_HOME/<app>, else ~/.local/share/<app>.
vorlaquin::Result<fs::path, std::string> data_folder() {
    if (auto dir = env("VORLAQUIN_DATA_DIR"); !dir.empty()) return fs::path(dir);
    if (auto xdg = env("XDG_DATA_HOME"); !xdg.empty()) return fs::path(xdg) / app_folder;
    if (auto home = env("HOME"); !home.empty()) {
        return fs::path(home) / ".local" / "share" / app_folder;
    }
    return vorlaquin::unexpected(std::string("no data folder: HOME is not set"));
}

// Creates the folder (and its parents) and restricts it to its owner.
vorlaquin::Result<void, std::string> prepare_folder(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return vorlaquin::unexpected("cannot create " + dir.string() + ": " + ec.message());
    if (::chmod(dir.c_str(), 0700) != 0) {
        return vorlaquin::unexpected("cannot restrict " + dir.string() + ": " +
                                     std::generic_category().message(errno));
    }
    return {};
}

vorlaquin::Result<void, std::string> start() {
    auto dir = VQ_TRY(data_folder());
    VQ_TRY(prepare_folder(dir));
    const fs::path db_path = dir / "vorlaquin.db";
    auto opened = vorlaquin::storage::Connection::open(db_path).and_then(
        [&](vorlaquin::storage::Connection conn) {
            return vorlaquin::storage::open_and_migrate(std::move(conn), db_path);
        });
    if (!opened) return vorlaquin::unexpected(opened.error().message());
    auto writer = opened->writer->lock();
    if (!writer) return vorlaquin::unexpected(writer.error().message());
    auto version = vorlaquin::storage::read_user_version(**writer);
    if (!version) return vorlaquin::unexpected(version.error().message());
    log_event(LogLevel::info, "desktop", "database ready",
              {{"path", db_path.string()}, {"schema_version", std::to_string(*version)}});
    return {};
}

}  // namespace

int main() {
    if (auto started = start(); !started) {
        log_event(LogLevel::error, "desktop", "startup failed", {{"error", started.error()}});
        return 1;
    }
    return 0;
}
