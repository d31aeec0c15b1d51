#include "vorlaquin/mcp/stdio_server.hpp"

#include <unistd.h>

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "json_line.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/mcp/methods.hpp"

namespace vorlaquin::mcp {

using nlohmann::json;

namespace {

constexpr std::size_t stdin_buffer_size = 8 * 1024;
// Tool calls wait on the app, so the pool is wide enough that slow calls don't hold up the rest.
constexpr std::size_t request_threads = 64;

std::string compact(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// The single consumer of the replies: writes each as one line and flushes it.
class ReplyWriter {
public:
    explicit ReplyWriter(int fd) : fd_(fd), thread_([this] { run(); }) {}

    void push(std::string reply) {
        {
            std::lock_guard lock(mutex_);
            if (stopped_) return;  // the writer failed: the reply is dropped
            queue_.push_back(std::move(reply));
        }
        ready_.notify_one();
    }

    // Writes what is queued, then ends; the first write failure's text, if any.
    Result<void, std::string> finish() {
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
        }
        ready_.notify_one();
        thread_.join();
        if (failure_.empty()) return {};
        return unexpected(failure_);
    }

private:
    void run() {
        for (;;) {
            std::string line;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [&] { return !queue_.empty() || closing_; });
                if (queue_.empty()) return;
                line = std::move(queue_.front());
                queue_.pop_front();
            }
            line += '\n';
            std::size_t written = 0;
            while (written < line.size()) {
                const auto n = ::write(fd_, line.data() + written, line.size() - written);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) {
                    std::lock_guard lock(mutex_);
                    failure_ = n < 0 ? std::generic_category().message(errno) : "write returned no bytes";
                    stopped_ = true;
                    queue_.clear();
                    return;
                }
                written += static_cast<std::size_t>(n);
            }
        }
    }

    int fd_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::string> queue_;
    bool closing_ = false;
    bool stopped_ = false;
    std::string failure_;
    std::thread thread_;
};

}  // namespace

std::string handle_line(std::string_view line, AppBridge& bridge) {
    auto parsed = parse_json_line(trim_unicode(line));
    if (!parsed) return compact(error_response(nullptr, -32700, "parse error: " + parsed.error()));
    if (!parsed->is_array()) {
        auto reply = handle_message(*parsed, bridge);
        return reply ? compact(*reply) : std::string();
    }
    if (parsed->empty()) return compact(invalid_request(nullptr, "empty batch"));
    json replies = json::array();
    for (const auto& element : *parsed) {
        if (auto reply = handle_message(element, bridge)) replies.push_back(std::move(*reply));
    }
    return replies.empty() ? std::string() : compact(replies);
}

Result<void, std::string> run_stdio_server(AppBridge& bridge, int in_fd, int out_fd) {
    // Both are left running when input fails: the process is about to exit, and requests still
    // in flight must not hold up the report of the failure.
    auto writer_owner = std::make_unique<ReplyWriter>(out_fd);
    auto pool_owner = std::make_unique<boost::asio::thread_pool>(request_threads);
    auto& writer = *writer_owner;
    auto& pool = *pool_owner;
    auto start = [&](std::string line) {
        if (trim_unicode(line).empty()) return;
        boost::asio::post(pool, [&bridge, &writer, line = std::move(line)] {
            if (auto reply = handle_line(line, bridge); !reply.empty()) writer.push(std::move(reply));
        });
    };
    // A read failure ends the server at once; requests still running are not waited for.
    auto fail = [&](std::string text) -> Result<void, std::string> {
        pool_owner.release();
        writer_owner.release();
        return unexpected(std::move(text));
    };
    std::string pending;
    char chunk[stdin_buffer_size];
    for (;;) {
        const auto n = ::read(in_fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(std::generic_category().message(errno));
        if (n == 0) break;
        pending.append(chunk, static_cast<std::size_t>(n));
        std::size_t from = 0;
        for (auto nl = pending.find('\n'); nl != std::string::npos; nl = pending.find('\n', from)) {
            std::string line = pending.substr(from, nl - from);
            from = nl + 1;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!is_valid_utf8(line)) return fail("stream did not contain valid UTF-8");
            start(std::move(line));
        }
        pending.erase(0, from);
    }
    if (!pending.empty()) {
        if (pending.back() == '\r') pending.pop_back();
        if (!is_valid_utf8(pending)) return fail("stream did not contain valid UTF-8");
        start(std::move(pending));
    }
    pool.join();
    return writer.finish();
}

}  // namespace vorlaquin::mcp
