#include "vorlaquin/mcp/connect.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

#include "vorlaquin/base/text.hpp"

extern char** environ;

namespace vorlaquin::mcp {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr auto first_retry_delay = std::chrono::nanoseconds(250ms);
constexpr auto retry_delay_cap = std::chrono::nanoseconds(2s);
constexpr auto auth_timeout = 10s;
constexpr std::string_view desktop_program = "vorlaquin-desktop";

std::string os_text(int err) { return std::generic_category().message(err); }

// A connected socket, or the errno of the failed connect.
Result<int, int> connect_unix(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) return unexpected(ENAMETOOLONG);
    if (path.find('\0') != std::string::npos) return unexpected(EINVAL);
    std::memcpy(address.sun_path, path.data(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return unexpected(errno);
    int rc;
    do {
        rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int err = errno;
        ::close(fd);
        return unexpected(err);
    }
    return fd;
}

Result<std::string, std::string> read_token(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return unexpected(os_text(errno ? errno : ENOENT));
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return unexpected(std::string("read failed"));
    std::string raw = text.str();
    if (!is_valid_utf8(raw)) return unexpected(std::string("stream did not contain valid UTF-8"));
    return std::string(trim_unicode(raw));
}

std::string token_failure(const BridgeConfig& config, std::string_view why) {
    return "cannot read the bridge token at " + config.token_path.string() + " (" + std::string(why) +
           "). Restart Vorlaquin and retry.";
}

std::string not_installed_message() {
    return "Vorlaquin is not installed (could not find " + std::string(desktop_program) + " for " +
           std::string(app_identifier) + "). Install it, open it once, then retry.";
}

}  // namespace

Result<void, std::string> check_peer_user(int fd, uid_t uid) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return unexpected(os_text(errno));
    if (peer.uid != uid) return unexpected(std::string("the socket belongs to another user"));
    return {};
}

Result<void, std::string> launch_app(const BridgeConfig& config) {
    std::string program;
    if (config.app_path) {
        program = *config.app_path;
    } else {
        std::error_code ec;
        const auto self = fs::read_symlink("/proc/self/exe", ec);
        const auto beside = self.parent_path() / desktop_program;
        if (ec || !fs::exists(beside, ec)) return unexpected(not_installed_message());
        program = beside.string();
    }
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    for (int stream = 0; stream < 3; ++stream) {
        posix_spawn_file_actions_addopen(&actions, stream, "/dev/null", stream == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0) return unexpected("could not start Vorlaquin: " + os_text(rc));
    // Reaped in the background; its exit is never reported.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return {};
}

Result<std::shared_ptr<AppConnection>, BridgeError> connect_or_launch(const BridgeConfig& config,
                                                                      const Launcher& launcher) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + config.connect_timeout;
    auto delay = first_retry_delay;
    bool launched = false;
    for (;;) {
        auto fd = connect_unix(config.endpoint);
        if (fd) {
            if (auto peer = check_peer_user(*fd, ::geteuid()); !peer) {
                ::close(*fd);
                return unexpected(BridgeError::unavailable("cannot open " + config.endpoint + ": " + peer.error()));
            }
            auto connection = AppConnection::start(*fd);
            auto token = read_token(config.token_path);
            if (!token) return unexpected(BridgeError::unavailable(token_failure(config, token.error())));
            if (token->empty()) return unexpected(BridgeError::unavailable(token_failure(config, "empty")));
            auto auth = connection->call("auth", {{"token", *token}}, auth_timeout);
            if (!auth) return unexpected(std::move(auth.error()));
            return connection;
        }
        const int err = fd.error();
        if (err != ENOENT && err != ECONNREFUSED && err != EADDRNOTAVAIL) {
            return unexpected(BridgeError::unavailable("cannot open " + config.endpoint + ": " + os_text(err)));
        }
        if (!config.auto_launch) {
            return unexpected(BridgeError::unavailable(
                "the Vorlaquin app is not running (auto-launch is disabled). Open Vorlaquin and retry."));
        }
        if (!launched) {
            if (auto started = launcher(config); !started) {
                return unexpected(BridgeError::unavailable(std::move(started.error())));
            }
            launched = true;
        }
        if (Clock::now() + delay > deadline) {
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(config.connect_timeout).count();
            return unexpected(BridgeError::unavailable(
                "started Vorlaquin but it did not accept connections within " + std::to_string(seconds) +
                "s. If it shows a window (an update or a sign-in, for example), finish it, then retry."));
        }
        std::this_thread::sleep_for(delay);
        delay = std::min(delay * 3 / 2, retry_delay_cap);
    }
}

}  // namespace vorlaquin::mcp
