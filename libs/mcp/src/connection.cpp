#include "vorlaquin/mcp/connection.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "json_line.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::mcp {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {
constexpr std::size_t event_capacity = 256;
constexpr std::size_t read_buffer_size = 8 * 1024;
}  // namespace

struct EventHub {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<AppEvent> events;
    std::uint64_t first_seq = 0;  // sequence number of events.front()
    std::uint64_t next_seq = 0;
    std::size_t receivers = 0;
    bool closed = false;

    void publish(AppEvent event) {
        {
            std::lock_guard lock(mutex);
            if (receivers == 0) return;
            events.push_back(std::move(event));
            ++next_seq;
            if (events.size() > event_capacity) {
                events.pop_front();
                ++first_seq;
            }
        }
        changed.notify_all();
    }
    void close() {
        {
            std::lock_guard lock(mutex);
            closed = true;
        }
        changed.notify_all();
    }
};

EventReceiver::EventReceiver(std::shared_ptr<EventHub> hub) : hub_(std::move(hub)) {
    std::lock_guard lock(hub_->mutex);
    ++hub_->receivers;
    cursor_ = hub_->next_seq;
}

EventReceiver::~EventReceiver() {
    std::lock_guard lock(hub_->mutex);
    --hub_->receivers;
}

EventReceiver::Received EventReceiver::receive(Clock::time_point deadline) {
    std::unique_lock lock(hub_->mutex);
    hub_->changed.wait_until(lock, deadline, [&] { return cursor_ < hub_->next_seq || hub_->closed; });
    if (cursor_ < hub_->first_seq) {
        const auto missed = hub_->first_seq - cursor_;
        cursor_ = hub_->first_seq;
        return {Status::lagged, {}, missed};
    }
    if (cursor_ < hub_->next_seq) {
        AppEvent event = hub_->events[cursor_ - hub_->first_seq];
        ++cursor_;
        return {Status::event, std::move(event)};
    }
    if (hub_->closed) return {Status::closed, {}};
    return {Status::timed_out, {}};
}

struct AppConnection::Shared {
    int fd = -1;
    std::atomic<bool> closed{false};
    std::atomic<std::uint64_t> next_id{1};

    std::mutex pending_mutex;
    std::map<std::uint64_t, std::shared_ptr<std::promise<CallResult>>> pending;

    std::mutex out_mutex;
    std::condition_variable out_ready;
    std::deque<std::string> outbound;
    bool out_closed = false;

    std::shared_ptr<EventHub> events = std::make_shared<EventHub>();
    std::thread writer;
    std::thread reader;

    void mark_closed() {
        std::lock_guard lock(pending_mutex);
        closed = true;
    }

    void write_loop() {
        for (;;) {
            std::string line;
            {
                std::unique_lock lock(out_mutex);
                out_ready.wait(lock, [&] { return !outbound.empty() || out_closed; });
                if (outbound.empty()) break;
                line = std::move(outbound.front());
                outbound.pop_front();
            }
            line += '\n';
            std::size_t sent = 0;
            bool failed = false;
            while (sent < line.size()) {
                const auto n = ::send(fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) {
                    failed = true;
                    break;
                }
                sent += static_cast<std::size_t>(n);
            }
            if (failed) break;
        }
        ::shutdown(fd, SHUT_WR);
        mark_closed();
        std::lock_guard lock(out_mutex);
        out_closed = true;
        outbound.clear();
    }

    void handle_line(std::string_view raw) {
        const auto text = trim_unicode(raw);
        auto parsed = parse_json_line(text);
        if (!parsed || !parsed->is_object() || parsed->empty()) return;
        const json& message = *parsed;
        if (auto method = message.find("method"); method != message.end() && *method == "event") {
            AppEvent event;
            if (auto params = message.find("params"); params != message.end() && params->is_object()) {
                if (auto channel = params->find("channel"); channel != params->end() && channel->is_string()) {
                    event.channel = channel->get<std::string>();
                }
                if (auto payload = params->find("payload"); payload != params->end()) event.payload = *payload;
            }
            events->publish(std::move(event));
            return;
        }
        auto id_member = message.find("id");
        if (id_member == message.end()) return;
        std::uint64_t id = 0;
        if (id_member->is_number_unsigned()) {
            id = id_member->get<std::uint64_t>();
        } else if (id_member->is_number_integer() && id_member->get<std::int64_t>() >= 0) {
            id = static_cast<std::uint64_t>(id_member->get<std::int64_t>());
        } else {
            return;
        }
        std::shared_ptr<std::promise<CallResult>> slot;
        {
            std::lock_guard lock(pending_mutex);
            auto it = pending.find(id);
            if (it == pending.end()) return;
            slot = std::move(it->second);
            pending.erase(it);
        }
        slot->set_value(decode_reply(message));
    }

    static CallResult decode_reply(const json& message) {
        auto error = message.find("error");
        if (error == message.end()) {
            auto result = message.find("result");
            return result == message.end() ? json(nullptr) : *result;
        }
        std::int64_t code = -32603;
        std::string text = "unknown error";
        const json* data = nullptr;
        if (error->is_object()) {
            if (auto c = error->find("code"); c != error->end() && c->is_number_integer()) {
                if (c->is_number_unsigned()) {
                    if (c->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX)) code = c->get<std::int64_t>();
                } else {
                    code = c->get<std::int64_t>();
                }
            }
            if (auto m = error->find("message"); m != error->end() && m->is_string()) text = m->get<std::string>();
            if (auto d = error->find("data"); d != error->end()) data = &*d;
        }
        if (code == -32000 && data) {
            if (auto api = read_api_error(*data)) return unexpected(BridgeError::app(std::move(*api)));
        }
        return unexpected(BridgeError::ipc(code, std::move(text)));
    }

    void read_loop() {
        std::string buffer;
        char chunk[read_buffer_size];
        for (;;) {
            const auto n = ::read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            buffer.append(chunk, static_cast<std::size_t>(n));
            std::size_t start = 0;
            bool bad = false;
            for (auto nl = buffer.find('\n', start); nl != std::string::npos; nl = buffer.find('\n', start)) {
                std::string_view line(buffer.data() + start, nl - start);
                start = nl + 1;
                if (!is_valid_utf8(line)) {
                    bad = true;
                    break;
                }
                handle_line(line);
            }
            if (bad) {
                buffer.clear();
                goto ended;
            }
            buffer.erase(0, start);
        }
        if (!buffer.empty() && is_valid_utf8(buffer)) handle_line(buffer);
    ended:
        std::map<std::uint64_t, std::shared_ptr<std::promise<CallResult>>> orphans;
        {
            std::lock_guard lock(pending_mutex);
            closed = true;
            orphans.swap(pending);
        }
        for (auto& [id, slot] : orphans) slot->set_value(unexpected(BridgeError::disconnected()));
        events->close();
    }
};

AppConnection::AppConnection(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

std::shared_ptr<AppConnection> AppConnection::start(int fd) {
    auto shared = std::make_shared<Shared>();
    shared->fd = fd;
    shared->writer = std::thread([s = shared.get()] { s->write_loop(); });
    shared->reader = std::thread([s = shared.get()] { s->read_loop(); });
    return std::shared_ptr<AppConnection>(new AppConnection(std::move(shared)));
}

AppConnection::~AppConnection() {
    {
        std::lock_guard lock(shared_->out_mutex);
        shared_->out_closed = true;
    }
    shared_->out_ready.notify_all();
    ::shutdown(shared_->fd, SHUT_RDWR);
    if (shared_->writer.joinable()) shared_->writer.join();
    if (shared_->reader.joinable()) shared_->reader.join();
    ::close(shared_->fd);
}

bool AppConnection::is_closed() const { return shared_->closed.load(); }

std::unique_ptr<EventReceiver> AppConnection::subscribe_events() {
    return std::make_unique<EventReceiver>(shared_->events);
}

CallResult AppConnection::call(std::string_view method, json params, std::chrono::nanoseconds timeout) {
    auto& s = *shared_;
    if (s.closed.load()) return unexpected(BridgeError::disconnected());
    const auto id = s.next_id.fetch_add(1);
    auto slot = std::make_shared<std::promise<CallResult>>();
    auto reply = slot->get_future();
    {
        // The reader empties the pending map under this lock once it has ended, so a call that
        // gets in after that fails at once instead of waiting out its time-out.
        std::lock_guard lock(s.pending_mutex);
        if (s.closed.load()) return unexpected(BridgeError::disconnected());
        s.pending.emplace(id, slot);
    }
    json request = {{"id", id}, {"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
    {
        std::lock_guard lock(s.out_mutex);
        if (s.out_closed) {
            std::lock_guard pending_lock(s.pending_mutex);
            s.pending.erase(id);
            return unexpected(BridgeError::disconnected());
        }
        s.outbound.push_back(request.dump(-1, ' ', false, json::error_handler_t::replace));
    }
    s.out_ready.notify_one();
    if (reply.wait_for(timeout) == std::future_status::ready) return reply.get();
    {
        std::lock_guard lock(s.pending_mutex);
        if (s.pending.erase(id) == 0) {
            // The reply came in just now: it is ours after all.
            return reply.get();
        }
    }
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(timeout).count();
    return unexpected(BridgeError::timeout(std::string(method), std::max<std::int64_t>(whole, 1)));
}

}  // namespace vorlaquin::mcp
