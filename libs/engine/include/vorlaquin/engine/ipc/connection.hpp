// One connection of the local IPC socket: a reader thread (the connection task) that frames and
// parses lines and starts a request task per request (16 at once at most), a writer thread that
// alone writes the socket, fed by a bounded queue of 64 encoded lines, and at most one event
// forwarder. Until the client authenticates each wait for a line ends at the deadline (10 s
// from the start on the engine's monotonic clock); afterwards reads have no limit.
//
// When the writer ends on a failed write, the queue closes and the reader ends at once too, so
// no request is started whose answer could not arrive.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

namespace vorlaquin::engine {
class Engine;
class Runtime;
}  // namespace vorlaquin::engine

namespace vorlaquin::engine::ipc {

struct ConnectionLimits {
    std::size_t max_in_flight = 16;
    std::size_t queue_capacity = 64;
    std::chrono::milliseconds auth_timeout{10'000};
    std::chrono::milliseconds close_grace{5'000};
};

inline constexpr std::size_t kReadBufferBytes = 8192;
inline constexpr std::string_view kAuthTimeoutMessage =
    "auth timed out: send auth with the token from mcp.token right after connecting";

// The bounded queue of outgoing lines; many senders, one receiver (the writer).
class LineQueue {
  public:
    explicit LineQueue(std::size_t capacity) : capacity_(capacity) {}

    // Waits for room; false when the queue is closed or `stop` is requested first.
    bool send(std::string line, std::stop_token stop = {});
    // Never waits; false when full or closed.
    bool try_send(std::string line);
    // The next line; none once every sender is gone and nothing is left, or once closed.
    std::optional<std::string> receive();
    // The writer has ended: every send fails from now on and queued lines are dropped.
    void close();
    bool closed() const;

    void add_sender();
    void drop_sender();

  private:
    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<std::string> lines_;
    std::size_t capacity_;
    std::size_t senders_ = 0;
    bool closed_ = false;
};

// A counted sending end of a LineQueue.
class LineSender {
  public:
    explicit LineSender(std::shared_ptr<LineQueue> queue);
    LineSender(const LineSender& other) : LineSender(other.queue_) {}
    LineSender& operator=(const LineSender&) = delete;
    ~LineSender();
    bool send(std::string line, std::stop_token stop = {}) const {
        return queue_->send(std::move(line), stop);
    }
    bool try_send(std::string line) const { return queue_->try_send(std::move(line)); }

  private:
    std::shared_ptr<LineQueue> queue_;
};

// What the connection task, its request tasks and its event forwarder share.
struct IpcConnection {
    IpcConnection(std::string token, std::shared_ptr<Engine> engine_handle, LineSender sender,
                  Runtime* rt)
        : expected_token(std::move(token)),
          engine(std::move(engine_handle)),
          outbound(sender),
          runtime(rt) {}

    std::string expected_token;
    std::shared_ptr<Engine> engine;
    LineSender outbound;
    std::stop_source closing;
    std::stop_source shutdown;
    std::atomic<bool> authenticated{false};
    std::atomic<bool> subscribed{false};
    Runtime* runtime = nullptr;  // where the event forwarder and blocking queries run
};

// Serves one accepted socket (its descriptor, owned from here on) until it ends; never fails.
void serve_connection(int socket_fd, std::string expected_token, std::shared_ptr<Engine> engine,
                      Runtime& runtime, ConnectionLimits limits = {});

// Queues the time-out notice without waiting; dropped when the queue is full or closed.
void send_auth_timeout_notice(const LineSender& outbound);

}  // namespace vorlaquin::engine::ipc
