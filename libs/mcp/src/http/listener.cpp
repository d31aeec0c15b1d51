#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>
#include <condition_variable>
#include <cstring>
#include <list>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "http/service.hpp"
#include "vorlaquin/base/log.hpp"
#include "vorlaquin/mcp/http_server.hpp"
#include "vorlaquin/mcp/methods.hpp"

namespace vorlaquin::mcp {
namespace {

constexpr std::string_view kListenerTarget = "vorlaquin_mcp::http";
constexpr int kListenerPollMs = 50;
constexpr std::chrono::milliseconds kAcceptRetryPause{50};

std::string os_error_text(int err) { return std::error_code(err, std::generic_category()).message(); }

}  // namespace

// One listener run: the accept thread, the connection threads and what they share.
struct HttpServer::Run {
    LoopbackListener listener;
    std::uint16_t port = 0;
    HttpServerLimits limits;
    std::shared_ptr<const http::McpHttpState> state;

    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t free_slots = 0;
    struct Connection {
        int fd = -1;
        bool done = false;
        std::thread thread;
    };
    std::list<Connection> connections;
    std::thread accept_thread;
    std::once_flag joined;

    void accept_loop();
    void signal_stop();
    void join();
};

void HttpServer::Run::accept_loop() {
    for (;;) {
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return stopping.load() || free_slots > 0; });
            if (stopping.load()) break;
            --free_slots;
        }
        int client = -1;
        bool failed = false;
        int accept_error = 0;
        while (!stopping.load()) {
            pollfd p{listener.fd(), POLLIN, 0};
            const int ready = ::poll(&p, 1, kListenerPollMs);
            if (ready < 0 && errno != EINTR) {
                accept_error = errno;
                failed = true;
                break;
            }
            if (ready <= 0) continue;
            client = ::accept4(listener.fd(), nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) break;
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            accept_error = errno;
            failed = true;
            break;
        }
        std::unique_lock lock(mutex);
        // Finished connections are taken out at every accept.
        for (auto it = connections.begin(); it != connections.end();) {
            if (it->done) {
                it->thread.join();
                it = connections.erase(it);
            } else {
                ++it;
            }
        }
        if (client < 0) {
            if (failed && !stopping.load()) {
                lock.unlock();
                log_event(LogLevel::debug, kListenerTarget, "mcp http accept failed",
                          {{"error", os_error_text(accept_error)}});
                std::this_thread::sleep_for(kAcceptRetryPause);
                lock.lock();
            }
            ++free_slots;
            changed.notify_all();
            continue;
        }
        auto& connection = connections.emplace_back();
        connection.fd = client;
        Connection* entry = &connection;
        const int served_fd = ::dup(client);
        if (served_fd < 0) {
            ::close(client);
            connections.pop_back();
            ++free_slots;
            continue;
        }
        entry->thread = std::thread([this, entry, served_fd] {
            http::serve_mcp_connection(served_fd, state, limits.header_read_timeout, stopping);
            std::lock_guard done_lock(mutex);
            ::close(entry->fd);
            entry->fd = -1;
            entry->done = true;
            ++free_slots;
            changed.notify_all();
        });
    }
    // Stop: no further connections; cut the open ones and wait for each.
    listener = LoopbackListener();
    std::unique_lock lock(mutex);
    for (auto& connection : connections) {
        if (connection.fd >= 0) ::shutdown(connection.fd, SHUT_RDWR);
    }
    std::list<Connection> ending = std::move(connections);
    lock.unlock();
    for (auto& connection : ending) {
        if (connection.thread.joinable()) connection.thread.join();
    }
}

void HttpServer::Run::signal_stop() {
    std::lock_guard lock(mutex);
    stopping.store(true);
    for (auto& connection : connections) {
        if (connection.fd >= 0) ::shutdown(connection.fd, SHUT_RDWR);
    }
    changed.notify_all();
}

void HttpServer::Run::join() {
    std::call_once(joined, [this] {
        if (accept_thread.joinable()) accept_thread.join();
    });
}

LoopbackListener::LoopbackListener(int fd) : fd_(fd) {}

LoopbackListener::LoopbackListener(LoopbackListener&& other) noexcept : fd_(other.release()) {}

LoopbackListener& LoopbackListener::operator=(LoopbackListener&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

LoopbackListener::~LoopbackListener() {
    if (fd_ >= 0) ::close(fd_);
}

int LoopbackListener::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

std::uint16_t LoopbackListener::port() const {
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) return 0;
    if (address.ss_family == AF_INET) {
        return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
    }
    if (address.ss_family == AF_INET6) {
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
    }
    return 0;
}

Result<LoopbackListener, std::string> bind_loopback(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return unexpected(os_error_text(errno));
    LoopbackListener listener(fd);
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, SOMAXCONN) != 0) {
        return unexpected(os_error_text(errno));
    }
    return listener;
}

MessageHandler mcp_message_handler(std::shared_ptr<AppBridge> bridge) {
    return [bridge = std::move(bridge)](const nlohmann::json& message) {
        return handle_message(message, *bridge);
    };
}

HttpServer::HttpServer(std::shared_ptr<Run> run) : run_(std::move(run)) {}

HttpServer::~HttpServer() { stop(); }

std::uint16_t HttpServer::port() const { return run_->port; }

void HttpServer::stop() {
    run_->signal_stop();
    run_->join();
}

void HttpServer::signal_stop() { run_->signal_stop(); }

Result<std::unique_ptr<HttpServer>, std::string> start_http_server(LoopbackListener listener,
                                                                   MessageHandler handler,
                                                                   std::string token,
                                                                   HttpServerLimits limits) {
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (::getsockname(listener.fd(), reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        return unexpected(os_error_text(errno));
    }
    bool loopback = false;
    if (address.ss_family == AF_INET) {
        const auto host = ntohl(reinterpret_cast<const sockaddr_in*>(&address)->sin_addr.s_addr);
        loopback = (host >> 24) == 127;
    } else if (address.ss_family == AF_INET6) {
        loopback = IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<const sockaddr_in6*>(&address)->sin6_addr);
    }
    if (!loopback) return unexpected(std::string("MCP over HTTP only listens on loopback"));

    auto run = std::make_shared<HttpServer::Run>();
    run->port = listener.port();
    run->limits = limits;
    run->free_slots = std::max<std::size_t>(limits.max_connections, 1);
    auto state = std::make_shared<http::McpHttpState>();
    state->port = run->port;
    state->token = std::move(token);
    state->server = std::move(handler);
    state->max_body_bytes = limits.max_body_bytes;
    run->state = std::move(state);
    run->listener = std::move(listener);
    try {
        run->accept_thread = std::thread([raw = run.get()] { raw->accept_loop(); });
    } catch (const std::system_error& error) {
        return unexpected(std::string(error.what()));
    }
    return std::make_unique<HttpServer>(std::move(run));
}

}  // namespace vorlaquin::mcp
