#include "vorlaquin/engine/ipc/listen.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <semaphore>
#include <system_error>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/runtime.hpp"

namespace vorlaquin::engine::ipc {
namespace {

constexpr std::string_view kListenTarget = "engine::ipc::listen";
constexpr int kListenPollMs = 50;

ApiError listen_io_error(const std::error_code& error) {
    return api_error(codes::internal, error.message());
}

ApiError listen_errno_error(int err) {
    return listen_io_error(std::error_code(err, std::generic_category()));
}

ApiStatus private_folder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return unexpected(listen_io_error(error));
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, error);
    if (error) return unexpected(listen_io_error(error));
    return {};
}

bool listen_address(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.find('\0') != std::string::npos || path.size() >= sizeof(address.sun_path)) {
        return false;
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

// True when a process accepts connections at `path`.
bool someone_listens(const std::string& path) {
    sockaddr_un address{};
    if (!listen_address(path, address)) return false;
    // Non-blocking, so a listener whose queue is full does not hold the start up; a full queue
    // still means that someone listens there.
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (probe < 0) return false;
    const int rc = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const bool listening = rc == 0 || errno == EAGAIN || errno == EINPROGRESS;
    ::close(probe);
    return listening;
}

void remove_file_if_present(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::remove(path, error);
    if (error && error != std::errc::no_such_file_or_directory) {
        log_event(LogLevel::warn, kListenTarget, "ipc cleanup failed",
                  {{"path", path.string()}, {"error", error.message()}});
    }
}

void listen_cleanup(const std::string& endpoint, const std::filesystem::path& token_path,
                    const std::string& token) {
    remove_file_if_present(endpoint);
    std::error_code error;
    if (!std::filesystem::exists(token_path, error)) return;
    std::ifstream in(token_path, std::ios::binary);
    if (!in) {
        log_event(LogLevel::warn, kListenTarget, "ipc cleanup failed",
                  {{"path", token_path.string()}, {"error", "cannot read the token file"}});
        return;
    }
    const std::string content((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    if (content == token) {
        remove_file_if_present(token_path);
    } else {
        log_event(LogLevel::debug, kListenTarget,
                  "ipc token file belongs to a newer server; left in place");
    }
}

void run_ipc_accept_loop(int listen_fd, std::string endpoint, std::string token,
                         std::filesystem::path token_path, std::shared_ptr<Engine> engine,
                         Runtime& runtime, ConnectionLimits limits, std::stop_token stop) {
    auto slots = std::make_shared<std::counting_semaphore<kMaxConnections>>(
        static_cast<std::ptrdiff_t>(kMaxConnections));
    while (!stop.stop_requested()) {
        if (!slots->try_acquire_for(std::chrono::milliseconds(kListenPollMs))) continue;
        bool handed = false;
        while (!stop.stop_requested()) {
            pollfd p{listen_fd, POLLIN, 0};
            const int ready = ::poll(&p, 1, kListenPollMs);
            if (ready <= 0) continue;
            const int client = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                if (errno == EINTR || errno == EAGAIN) continue;
                log_event(LogLevel::warn, kListenTarget, "ipc accept failed",
                          {{"error", std::strerror(errno)}});
                break;
            }
            handed = runtime.spawn_thread([client, token, engine, slots, &runtime,
                                           limits](std::stop_token) {
                serve_connection(client, token, engine, runtime, limits);
                slots->release();
            });
            if (!handed) ::close(client);
            break;
        }
        if (!handed) slots->release();
    }
    engine.reset();
    listen_cleanup(endpoint, token_path, token);
    ::close(listen_fd);
}

}  // namespace

std::string ipc_endpoint_path(const std::filesystem::path& data_dir) {
    return (data_dir / kSocketFileName).string();
}

ApiResult<std::string> make_access_token() {
    unsigned char bytes[32];
    if (::getentropy(bytes, sizeof bytes) != 0) return unexpected(listen_errno_error(errno));
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    token.reserve(64);
    for (unsigned char b : bytes) {
        token.push_back(kHex[b >> 4]);
        token.push_back(kHex[b & 0x0F]);
    }
    return token;
}

ApiStatus write_private_file(const std::filesystem::path& path, std::string_view content) {
    const std::filesystem::path temp = path.string() + ".tmp";
    ::unlink(temp.c_str());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return unexpected(listen_errno_error(errno));
    while (::fchmod(fd, 0600) != 0) {
        if (errno != EINTR) {
            const int err = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            return unexpected(listen_errno_error(err));
        }
    }
    std::string_view rest = content;
    while (!rest.empty()) {
        const ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int err = n < 0 ? errno : EIO;
            ::close(fd);
            ::unlink(temp.c_str());
            return unexpected(listen_errno_error(err));
        }
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return unexpected(listen_errno_error(err));
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return unexpected(listen_errno_error(err));
    }
    return {};
}

ApiResult<IpcServer> open_ipc_endpoint(std::shared_ptr<Engine> engine, Runtime& runtime,
                                       ConnectionLimits limits) {
    const std::filesystem::path data_dir = engine->data_dir;
    VQ_TRY(private_folder(data_dir));
    const std::filesystem::path token_path = data_dir / kTokenFileName;
    const std::string endpoint = ipc_endpoint_path(data_dir);
    if (const auto parent = std::filesystem::path(endpoint).parent_path();
        !parent.empty() && parent != data_dir) {
        VQ_TRY(private_folder(parent));
    }

    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(endpoint, error))) {
        if (someone_listens(endpoint)) {
            return unexpected(api_error(
                codes::conflict,
                "the MCP bridge endpoint " + endpoint +
                    " is already in use (another Vorlaquin instance or another program holds "
                    "it); the bridge stays off so its token is never sent there"));
        }
        if (::unlink(endpoint.c_str()) != 0 && errno != ENOENT) {
            return unexpected(listen_errno_error(errno));
        }
    }

    sockaddr_un address{};
    if (!listen_address(endpoint, address)) {
        return unexpected(api_error(codes::internal, "path too long for a socket address"));
    }
    const int listen_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd < 0) return unexpected(listen_errno_error(errno));
    if (::bind(listen_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listen_fd, 64) != 0) {
        const int err = errno;
        ::close(listen_fd);
        return unexpected(listen_errno_error(err));
    }
    if (::chmod(endpoint.c_str(), 0600) != 0) {
        const int err = errno;
        ::close(listen_fd);
        return unexpected(listen_errno_error(err));
    }
    auto token = make_access_token();
    if (!token) {
        ::close(listen_fd);
        return unexpected(token.error());
    }
    if (auto written = write_private_file(token_path, *token); !written) {
        ::close(listen_fd);
        return unexpected(written.error());
    }

    IpcServer server{endpoint, token_path, {}};
    const auto stop = server.shutdown.get_token();
    const bool started = runtime.spawn_thread(
        [listen_fd, endpoint, token = *token, token_path, engine, &runtime, limits,
         stop](std::stop_token runtime_stop) {
            EitherStop either(stop, runtime_stop);
            run_ipc_accept_loop(listen_fd, endpoint, token, token_path, engine, runtime, limits,
                                either.token());
        });
    if (!started) {
        ::close(listen_fd);
        listen_cleanup(endpoint, token_path, *token);
        return unexpected(api_error(codes::internal, "could not start the IPC listener"));
    }
    return server;
}

ApiResult<IpcServer> start_ipc_server(std::shared_ptr<Engine> engine, Runtime& runtime,
                                      ConnectionLimits limits) {
    Clock& clock = engine->clock();
    const auto deadline = clock.monotonic() + std::chrono::seconds(3);
    auto delay = std::chrono::milliseconds(50);
    for (;;) {
        auto attempt = open_ipc_endpoint(engine, runtime, limits);
        if (attempt || attempt.error().code != codes::conflict) return attempt;
        const auto now = clock.monotonic();
        if (now >= deadline) return attempt;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        clock.sleep_for(std::min(delay, left));
        delay = std::min(delay * 2, std::chrono::milliseconds(800));
    }
}

}  // namespace vorlaquin::engine::ipc
