#include "vorlaquin/engine/ipc/connection.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <future>
#include <semaphore>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/ipc/protocol.hpp"
#include "vorlaquin/engine/ipc/router.hpp"
#include "vorlaquin/engine/runtime.hpp"

namespace vorlaquin::engine::ipc {

bool LineQueue::send(std::string line, std::stop_token stop) {
    std::unique_lock lock(mutex_);
    const bool room = changed_.wait(lock, stop, [&] { return closed_ || lines_.size() < capacity_; });
    if (!room || closed_) return false;
    lines_.push_back(std::move(line));
    changed_.notify_all();
    return true;
}

bool LineQueue::try_send(std::string line) {
    std::lock_guard lock(mutex_);
    if (closed_ || lines_.size() >= capacity_) return false;
    lines_.push_back(std::move(line));
    changed_.notify_all();
    return true;
}

std::optional<std::string> LineQueue::receive() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return closed_ || !lines_.empty() || senders_ == 0; });
    if (closed_ || lines_.empty()) return std::nullopt;
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    changed_.notify_all();
    return line;
}

void LineQueue::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    lines_.clear();
    changed_.notify_all();
}

bool LineQueue::closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

void LineQueue::add_sender() {
    std::lock_guard lock(mutex_);
    ++senders_;
}

void LineQueue::drop_sender() {
    std::lock_guard lock(mutex_);
    --senders_;
    changed_.notify_all();
}

LineSender::LineSender(std::shared_ptr<LineQueue> queue) : queue_(std::move(queue)) {
    queue_->add_sender();
}

LineSender::~LineSender() { queue_->drop_sender(); }

void send_auth_timeout_notice(const LineSender& outbound) {
    outbound.try_send(encode_api_error_response(
        Json(nullptr), api_error("unauthorized", std::string(kAuthTimeoutMessage))));
}

namespace {

constexpr int kConnectionPollMs = 50;

// Writes the whole buffer; false on any failure, a write that takes nothing included.
bool connection_write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void run_writer(int fd, const std::shared_ptr<LineQueue>& queue) {
    while (auto line = queue->receive()) {
        line->push_back('\n');
        if (!connection_write_all(fd, *line)) break;
    }
    queue->close();
}

bool valid_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= text.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) ||
            (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

enum class LineRead { line, closed, too_long, timed_out, failed };

// Frames lines out of the read half; bytes after a line wait in `pending`.
class LineReader {
  public:
    explicit LineReader(int fd) : fd_(fd) {}

    // Reads the next line (its LF dropped) into `line`; `deadline_passed` is asked before and
    // during each wait while it is given.
    template <class DeadlinePassed>
    LineRead next(std::string& line, DeadlinePassed deadline_passed,
                  const std::shared_ptr<LineQueue>& queue) {
        line.clear();
        for (;;) {
            const auto lf = pending_.find('\n');
            if (lf != std::string::npos) {
                if (lf + 1 > kMaxLineBytes) return LineRead::too_long;
                line.assign(pending_, 0, lf);
                pending_.erase(0, lf + 1);
                return valid_utf8(line) ? LineRead::line : LineRead::failed;
            }
            if (pending_.size() > kMaxLineBytes) return LineRead::too_long;
            if (eof_) {
                if (pending_.empty()) return LineRead::closed;
                line = std::move(pending_);
                pending_.clear();
                return valid_utf8(line) ? LineRead::line : LineRead::failed;
            }
            if (deadline_passed()) return LineRead::timed_out;
            if (queue->closed()) return LineRead::failed;
            pollfd p{fd_, POLLIN, 0};
            const int ready = ::poll(&p, 1, kConnectionPollMs);
            if (ready < 0 && errno != EINTR) return LineRead::failed;
            if (ready <= 0) continue;
            char buffer[kReadBufferBytes];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n < 0) {
                if (errno == EINTR || errno == EAGAIN) continue;
                return LineRead::failed;
            }
            if (n == 0) {
                eof_ = true;
                continue;
            }
            pending_.append(buffer, static_cast<std::size_t>(n));
        }
    }

  private:
    int fd_;
    std::string pending_;
    bool eof_ = false;
};

}  // namespace

void serve_connection(int socket_fd, std::string expected_token, std::shared_ptr<Engine> engine,
                      Runtime& runtime, ConnectionLimits limits) {
    const int write_fd = ::dup(socket_fd);
    if (write_fd < 0) {
        ::close(socket_fd);
        return;
    }
    auto queue = std::make_shared<LineQueue>(limits.queue_capacity);
    auto connection = std::make_shared<IpcConnection>(std::move(expected_token), engine,
                                                      LineSender(queue), &runtime);
    auto own_sender = std::make_unique<LineSender>(queue);

    auto writer_done = std::make_shared<std::promise<void>>();
    auto writer_future = writer_done->get_future();
    const bool writer_started = runtime.spawn_thread([write_fd, queue, writer_done](std::stop_token) {
        run_writer(write_fd, queue);
        ::close(write_fd);
        writer_done->set_value();
    });
    if (!writer_started) {
        ::close(write_fd);
        ::close(socket_fd);
        return;
    }

    auto permits = std::make_shared<std::counting_semaphore<1024>>(
        static_cast<std::ptrdiff_t>(limits.max_in_flight));
    Clock& clock = engine->clock();
    const auto deadline = clock.monotonic() + limits.auth_timeout;
    auto deadline_passed = [&] {
        return !connection->authenticated.load() && clock.monotonic() >= deadline;
    };

    LineReader reader(socket_fd);
    std::string line;
    for (;;) {
        const LineRead got = reader.next(line, deadline_passed, queue);
        if (got == LineRead::closed || got == LineRead::failed) break;
        if (got == LineRead::timed_out) {
            if (connection->authenticated.load()) continue;
            send_auth_timeout_notice(*own_sender);
            break;
        }
        if (got == LineRead::too_long) {
            own_sender->send(encode_error_response(Json(nullptr),
                                                   RpcError{kTooLargeCode, "request too large", {}}));
            break;
        }
        const auto trimmed = trim_line(line);
        if (trimmed.empty()) continue;
        auto request = read_request(trimmed);
        if (!request) {
            if (!own_sender->send(encode_error_response(
                    Json(nullptr), RpcError{kParseErrorCode, request.error(), {}}))) {
                break;
            }
            continue;
        }
        permits->acquire();
        auto task = [connection, permits, sender = LineSender(queue),
                     stop = connection->shutdown.get_token(),
                     req = std::move(*request)](std::stop_token) {
            auto outcome = route_request(req, connection);
            if (!stop.stop_requested()) {
                Response response{req.id, outcome ? Result<Json, RpcError>(std::move(*outcome))
                                                  : Result<Json, RpcError>(unexpected(RpcError{
                                                        kApiErrorCode, outcome.error().message,
                                                        outcome.error()}))};
                sender.send(encode_response(response), stop);
            }
            permits->release();
        };
        if (!runtime.spawn_thread(std::move(task))) permits->release();
    }

    connection->closing.request_stop();
    auto shutdown = connection->shutdown;
    own_sender.reset();
    connection.reset();
    if (writer_future.wait_for(limits.close_grace) != std::future_status::ready) {
        log_event(LogLevel::debug, "engine::ipc::server",
                  "ipc client stopped reading; dropping the connection");
        queue->close();
        ::shutdown(socket_fd, SHUT_RDWR);
    }
    shutdown.request_stop();
    ::close(socket_fd);
}

}  // namespace vorlaquin::engine::ipc
