#include "single_instance.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>

#include <nlohmann/json.hpp>

#include "data_folder.hpp"
#include "vorlaquin/base/file_io.hpp"
#include "vorlaquin/base/log.hpp"

namespace vorlaquin::desktop {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view instance_target = "vorlaquin_desktop_lib::single_instance";
constexpr std::string_view answer_ok = "ok\n";
constexpr std::size_t max_request_bytes = 64 * 1024;

std::string os_reason(int err) {
    return std::generic_category().message(err);
}

Result<sockaddr_un, std::string> socket_address(const fs::path& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string text = path.string();
    if (text.size() >= sizeof(addr.sun_path)) {
        return unexpected("socket path too long: " + text);
    }
    std::memcpy(addr.sun_path, text.c_str(), text.size() + 1);
    return addr;
}

// Waits for `fd` to be ready for `events` until `deadline`; false on time-out or error.
bool wait_for(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, events, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready > 0) return true;
        if (ready == 0) return false;
        if (errno != EINTR) return false;
    }
}

// Reads until a line feed or end of input; none on time-out, error or an oversized request.
std::optional<std::string> read_line(int fd, std::chrono::steady_clock::time_point deadline) {
    std::string data;
    char buf[1024];
    while (data.find('\n') == std::string::npos) {
        if (!wait_for(fd, POLLIN, deadline)) return std::nullopt;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        data.append(buf, static_cast<std::size_t>(n));
        if (data.size() > max_request_bytes) return std::nullopt;
    }
    if (auto lf = data.find('\n'); lf != std::string::npos) data.resize(lf);
    return data;
}

bool send_all(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string encode_launch(const SecondLaunch& launch) {
    nlohmann::json request = {{"request", "show"}, {"args", launch.args}, {"cwd", launch.cwd}};
    return request.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::optional<SecondLaunch> decode_launch(const std::string& line) {
    auto json = nlohmann::json::parse(line, nullptr, false);
    if (!json.is_object() || json.value("request", "") != "show") return std::nullopt;
    SecondLaunch launch;
    if (auto it = json.find("args"); it != json.end() && it->is_array()) {
        for (const auto& a : *it) {
            if (a.is_string()) launch.args.push_back(a.get<std::string>());
        }
    }
    if (auto it = json.find("cwd"); it != json.end() && it->is_string()) {
        launch.cwd = it->get<std::string>();
    }
    return launch;
}

// Connects to the running instance (retrying while it is still starting) and hands `launch` over.
Result<void, std::string> hand_over(const fs::path& socket_path, const SecondLaunch& launch,
                                    std::chrono::milliseconds timeout) {
    auto addr = socket_address(socket_path);
    if (!addr) return unexpected(addr.error());
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string last_error = "no answer";
    while (std::chrono::steady_clock::now() < deadline) {
        UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!fd) return unexpected(os_reason(errno));
        if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) != 0) {
            last_error = os_reason(errno);
            // The running instance may still be setting its socket up.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        if (!send_all(fd.get(), encode_launch(launch))) return unexpected(os_reason(errno));
        auto answer = read_line(fd.get(), deadline);
        if (answer && *answer + "\n" == answer_ok) return {};
        return unexpected(std::string("the running instance did not answer"));
    }
    return unexpected(last_error);
}

bool same_user(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == ::getuid();
}

}  // namespace

struct SingleInstance::State {
    fs::path socket_path;
    UniqueFd lock_fd;
    UniqueFd listen_fd;
    UniqueFd stop_fd;
    std::thread server;

    ~State() {
        if (server.joinable()) {
            const std::uint64_t one = 1;
            [[maybe_unused]] auto n = ::write(stop_fd.get(), &one, sizeof one);
            server.join();
        }
        if (listen_fd) {
            listen_fd.reset();
            ::unlink(socket_path.c_str());
        }
        // Closing lock_fd releases the lock.
    }

    void serve_loop(const Callback& on_second_launch) {
        while (true) {
            pollfd fds[2] = {{listen_fd.get(), POLLIN, 0}, {stop_fd.get(), POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if ((fds[1].revents & POLLIN) != 0) return;
            if ((fds[0].revents & POLLIN) == 0) continue;
            UniqueFd peer(::accept4(listen_fd.get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (!peer) continue;
            if (!same_user(peer.get())) {
                log_event(LogLevel::warn, instance_target, "hand-over refused: another user");
                continue;
            }
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            auto line = read_line(peer.get(), deadline);
            auto launch = line ? decode_launch(*line) : std::nullopt;
            if (!launch) continue;
            on_second_launch(*launch);
            send_all(peer.get(), answer_ok);
        }
    }
};

SingleInstance::SingleInstance(std::unique_ptr<State> state) : state_(std::move(state)) {}
SingleInstance::SingleInstance(SingleInstance&&) noexcept = default;
SingleInstance& SingleInstance::operator=(SingleInstance&&) noexcept = default;
SingleInstance::~SingleInstance() = default;

Result<SingleInstance::Outcome, StartupError> SingleInstance::acquire(
    const fs::path& data_dir, const SecondLaunch& launch,
    std::chrono::milliseconds answer_timeout) {
    VQ_TRY(prepare_data_dir(data_dir));
    const fs::path lock_path = data_dir / instance_lock_name;
    UniqueFd lock_fd(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    // Only a lock that another process holds means another instance; any other failure is this
    // start's own and says what failed.
    if (!lock_fd) {
        return unexpected(
            StartupError::instance_lock("open", lock_path.string(), os_reason(errno)));
    }
    while (::flock(lock_fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) {
            return unexpected(
                StartupError::instance_lock("lock", lock_path.string(), os_reason(errno)));
        }
        auto handed = hand_over(data_dir / instance_socket_name, launch, answer_timeout);
        if (!handed)
            return unexpected(StartupError::already_running(data_dir.string(), handed.error()));
        return Outcome{HandedOver{}};
    }
    auto state = std::make_unique<State>();
    state->socket_path = data_dir / instance_socket_name;
    state->lock_fd = std::move(lock_fd);
    return Outcome{SingleInstance(std::move(state))};
}

void SingleInstance::serve(Callback on_second_launch) {
    State& s = *state_;
    if (s.server.joinable()) return;
    auto fail = [&](std::string_view what, std::string reason) {
        log_event(LogLevel::warn, instance_target, "second launches cannot hand over",
                  {{"step", std::string(what)}, {"error", std::move(reason)}});
    };
    auto addr = socket_address(s.socket_path);
    if (!addr) return fail("address", addr.error());
    // A socket file left by an instance that did not end cleanly; we hold the lock, so no live
    // instance owns it.
    ::unlink(s.socket_path.c_str());
    UniqueFd listen_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!listen_fd) return fail("socket", os_reason(errno));
    if (::bind(listen_fd.get(), reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) != 0) {
        return fail("bind", os_reason(errno));
    }
    ::chmod(s.socket_path.c_str(), 0600);
    if (::listen(listen_fd.get(), 8) != 0) {
        ::unlink(s.socket_path.c_str());
        return fail("listen", os_reason(errno));
    }
    UniqueFd stop_fd(::eventfd(0, EFD_CLOEXEC));
    if (!stop_fd) {
        ::unlink(s.socket_path.c_str());
        return fail("eventfd", os_reason(errno));
    }
    s.listen_fd = std::move(listen_fd);
    s.stop_fd = std::move(stop_fd);
    s.server = std::thread([&s, cb = std::move(on_second_launch)] { s.serve_loop(cb); });
}

}  // namespace vorlaquin::desktop
