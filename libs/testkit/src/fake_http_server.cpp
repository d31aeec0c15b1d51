#include "vorlaquin/testkit/fake_http_server.hpp"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "vorlaquin/base/text.hpp"

namespace vorlaquin::testkit {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

FakeResponse fake_text(unsigned status, std::string body, std::string content_type) {
    return FakeResponse{status, {{"Content-Type", std::move(content_type)}}, std::move(body)};
}

FakeResponse fake_json(std::string body, unsigned status) {
    return FakeResponse{status, {{"Content-Type", "application/json"}}, std::move(body)};
}

std::string RecordedRequest::path() const {
    return target.substr(0, target.find('?'));
}

std::string RecordedRequest::query() const {
    auto q = target.find('?');
    return q == std::string::npos ? std::string{} : target.substr(q + 1);
}

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    for (const auto& [k, v] : headers) {
        if (iequals_ascii(k, name)) return v;
    }
    return std::nullopt;
}

std::vector<std::string> RecordedRequest::header_values(std::string_view name) const {
    std::vector<std::string> out;
    for (const auto& [k, v] : headers) {
        if (iequals_ascii(k, name)) out.push_back(v);
    }
    return out;
}

namespace {

std::uint32_t crc32_of(std::string_view data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : data) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void append_le32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A gzip member holding `data` in stored (uncompressed) deflate blocks: valid gzip without zlib.
std::string gzip_stored(std::string_view data) {
    std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    std::size_t at = 0;
    do {
        const std::size_t n = std::min<std::size_t>(data.size() - at, 65535);
        const bool last = at + n == data.size();
        out.push_back(last ? '\x01' : '\x00');
        out.push_back(static_cast<char>(n & 0xFF));
        out.push_back(static_cast<char>(n >> 8));
        out.push_back(static_cast<char>(~n & 0xFF));
        out.push_back(static_cast<char>((~n >> 8) & 0xFF));
        out.append(data.substr(at, n));
        at += n;
    } while (at < data.size());
    append_le32(out, crc32_of(data));
    append_le32(out, static_cast<std::uint32_t>(data.size()));
    return out;
}

std::string chunked(std::string_view body) {
    std::string out;
    constexpr std::size_t kChunk = 1024;
    for (std::size_t at = 0; at < body.size(); at += kChunk) {
        const auto piece = body.substr(at, kChunk);
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        out += size;
        out.append(piece);
        out += "\r\n";
    }
    return out;
}

}  // namespace

std::string fake_gzip(std::string_view data) {
    return gzip_stored(data);
}

namespace {

struct Route {
    std::deque<FakeResponse> queue;
    std::optional<FakeResponse> fallback;
};

using RouteKey = std::pair<std::string, std::string>;
using Reply = std::function<void(FakeResponse)>;

// The script and the record, shared by the sessions under one mutex.
struct Script {
    mutable std::mutex mutex;
    mutable std::condition_variable arrived;
    std::map<RouteKey, Route> routes;
    std::vector<RecordedRequest> seen;
    std::set<RouteKey> held;
    std::map<RouteKey, std::vector<std::pair<Reply, FakeResponse>>> parked;

    // Records the request and hands its scripted answer to `reply`, at once or, for a held
    // route, when the route is released.
    void answer(RecordedRequest request, Reply reply) {
        std::unique_lock lock(mutex);
        auto key = std::make_pair(request.method, request.path());
        seen.push_back(std::move(request));
        arrived.notify_all();
        FakeResponse r = pick(key);
        if (held.contains(key)) {
            parked[key].emplace_back(std::move(reply), std::move(r));
            return;
        }
        lock.unlock();
        reply(std::move(r));
    }

    FakeResponse pick(const RouteKey& key) {
        auto it = routes.find(key);
        if (it != routes.end()) {
            if (!it->second.queue.empty()) {
                FakeResponse r = std::move(it->second.queue.front());
                it->second.queue.pop_front();
                return r;
            }
            if (it->second.fallback) return *it->second.fallback;
        }
        return fake_text(404, "no scripted answer");
    }
};

class Session : public std::enable_shared_from_this<Session> {
  public:
    Session(tcp::socket socket, Script& script) : stream_(std::move(socket)), script_(script) {}

    void start() { read(); }
    void close() {
        timer_.cancel();
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
        stream_.socket().close(ec);
    }

  private:
    void read() {
        request_ = {};
        http::async_read(stream_, buffer_, request_,
                         [self = shared_from_this()](beast::error_code ec, std::size_t) {
                             if (!ec) self->respond();
                         });
    }

    void respond() {
        RecordedRequest seen;
        seen.method = std::string(request_.method_string());
        seen.target = std::string(request_.target());
        for (const auto& field : request_) {
            seen.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
        }
        seen.body = request_.body();
        script_.answer(std::move(seen), [self = shared_from_this()](FakeResponse scripted) {
            self->write(std::move(scripted));
        });
    }

    void write(FakeResponse scripted) {
        const FakeFault& f = scripted.fault;
        if (f.delay.count() > 0 || f.trickle.count() > 0 || f.cut != FakeFault::Cut::None ||
            f.gzip || f.bad_gzip || f.close_without_answer) {
            write_faulty(std::move(scripted));
            return;
        }
        const bool head = request_.method() == http::verb::head;
        response_ = {};
        response_.version(request_.version());
        response_.result(scripted.status);
        response_.keep_alive(request_.keep_alive());
        for (auto& [name, value] : scripted.headers) response_.insert(name, value);
        response_.body() = std::move(scripted.body);
        response_.prepare_payload();
        if (head) response_.body().clear();
        http::async_write(stream_, response_,
                          [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              if (ec) return;
                              if (self->response_.keep_alive()) {
                                  self->read();
                              } else {
                                  self->close();
                              }
                          });
    }

    // The answer as raw bytes, so it can be late, slow, short or wrongly encoded.
    void write_faulty(FakeResponse scripted) {
        const FakeFault fault = scripted.fault;
        if (fault.close_without_answer) {
            close();
            return;
        }
        std::string body = std::move(scripted.body);
        if (fault.gzip) body = gzip_stored(body);
        const bool is_chunked = fault.cut == FakeFault::Cut::Chunked;
        std::string head =
            "HTTP/1.1 " + std::to_string(scripted.status) + " " +
            std::string(http::obsolete_reason(http::int_to_status(scripted.status))) + "\r\n";
        for (const auto& [name, value] : scripted.headers) head += name + ": " + value + "\r\n";
        if (fault.gzip || fault.bad_gzip) head += "Content-Encoding: gzip\r\n";
        head += is_chunked ? "Transfer-Encoding: chunked\r\n"
                           : "Content-Length: " + std::to_string(body.size()) + "\r\n";
        head += "\r\n";
        std::string wire;
        if (fault.cut == FakeFault::Cut::None) {
            wire = std::move(body);
        } else {
            const std::string_view half = std::string_view(body).substr(0, body.size() / 2);
            wire = is_chunked ? chunked(half) : std::string(half);
        }
        pieces_.clear();
        pieces_.push_back(std::move(head));
        if (fault.trickle.count() > 0) {
            const std::size_t step = std::max<std::size_t>(fault.trickle_bytes, 1);
            for (std::size_t at = 0; at < wire.size(); at += step) {
                pieces_.push_back(wire.substr(at, step));
            }
        } else {
            pieces_.front() += wire;
        }
        close_after_ = fault.cut != FakeFault::Cut::None || !request_.keep_alive();
        gap_ = fault.trickle;
        wait_then(fault.delay, [self = shared_from_this()] { self->write_piece(); });
    }

    template <class Then>
    void wait_then(std::chrono::milliseconds wait, Then then) {
        if (wait.count() <= 0) {
            then();
            return;
        }
        timer_.expires_after(wait);
        timer_.async_wait([then = std::move(then)](beast::error_code ec) {
            if (!ec) then();
        });
    }

    void write_piece() {
        if (pieces_.empty()) {
            if (close_after_) {
                close();
            } else {
                read();
            }
            return;
        }
        asio::async_write(stream_.socket(), asio::buffer(pieces_.front()),
                          [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              if (ec) return;
                              self->pieces_.pop_front();
                              const auto gap =
                                  self->pieces_.empty() ? std::chrono::milliseconds{0} : self->gap_;
                              self->wait_then(gap, [self] { self->write_piece(); });
                          });
    }

    beast::tcp_stream stream_;
    asio::steady_timer timer_{stream_.get_executor()};
    std::deque<std::string> pieces_;
    std::chrono::milliseconds gap_{0};
    bool close_after_ = false;
    Script& script_;
    beast::flat_buffer buffer_;
    http::request<http::string_body> request_;
    http::response<http::string_body> response_;
};

}  // namespace

struct FakeHttpServer::Impl {
    asio::io_context io;
    tcp::acceptor acceptor{io};
    Script script;
    std::vector<std::weak_ptr<Session>> sessions;  // touched only on the server thread
    std::thread thread;
    std::uint16_t port = 0;

    void accept() {
        acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
            if (ec) return;  // the acceptor was closed
            auto session = std::make_shared<Session>(std::move(socket), script);
            sessions.push_back(session);
            session->start();
            accept();
        });
    }
};

FakeHttpServer::FakeHttpServer() : impl_(std::make_unique<Impl>()) {
    tcp::endpoint endpoint{asio::ip::make_address("127.0.0.1"), 0};
    impl_->acceptor.open(endpoint.protocol());
    impl_->acceptor.set_option(asio::socket_base::reuse_address(true));
    impl_->acceptor.bind(endpoint);
    impl_->acceptor.listen();
    impl_->port = impl_->acceptor.local_endpoint().port();
    impl_->accept();
    impl_->thread = std::thread([impl = impl_.get()] { impl->io.run(); });
}

FakeHttpServer::~FakeHttpServer() {
    // Closing runs on the server thread so it never races a handler.
    asio::post(impl_->io, [impl = impl_.get()] {
        beast::error_code ec;
        impl->acceptor.close(ec);
        for (auto& weak : impl->sessions) {
            if (auto s = weak.lock()) s->close();
        }
    });
    impl_->thread.join();
}

std::uint16_t FakeHttpServer::port() const {
    return impl_->port;
}

std::string FakeHttpServer::base_url() const {
    return "http://127.0.0.1:" + std::to_string(impl_->port);
}

void FakeHttpServer::enqueue(std::string_view method, std::string_view path,
                             FakeResponse response) {
    std::lock_guard lock(impl_->script.mutex);
    impl_->script.routes[{std::string(method), std::string(path)}].queue.push_back(
        std::move(response));
}

void FakeHttpServer::set_default(std::string_view method, std::string_view path,
                                 FakeResponse response) {
    std::lock_guard lock(impl_->script.mutex);
    impl_->script.routes[{std::string(method), std::string(path)}].fallback = std::move(response);
}

void FakeHttpServer::hold(std::string_view method, std::string_view path) {
    std::lock_guard lock(impl_->script.mutex);
    impl_->script.held.emplace(std::string(method), std::string(path));
}

void FakeHttpServer::release(std::string_view method, std::string_view path) {
    std::vector<std::pair<Reply, FakeResponse>> waiting;
    {
        std::lock_guard lock(impl_->script.mutex);
        RouteKey key{std::string(method), std::string(path)};
        impl_->script.held.erase(key);
        waiting = std::move(impl_->script.parked[key]);
        impl_->script.parked.erase(key);
    }
    // Answers are written on the server thread, like every other answer.
    for (auto& [reply, response] : waiting) {
        asio::post(impl_->io, [reply = std::move(reply), response = std::move(response)]() mutable {
            reply(std::move(response));
        });
    }
}

bool FakeHttpServer::wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(impl_->script.mutex);
    return impl_->script.arrived.wait_for(lock, timeout,
                                          [&] { return impl_->script.seen.size() >= count; });
}

std::vector<RecordedRequest> FakeHttpServer::requests() const {
    std::lock_guard lock(impl_->script.mutex);
    return impl_->script.seen;
}

std::size_t FakeHttpServer::request_count() const {
    std::lock_guard lock(impl_->script.mutex);
    return impl_->script.seen.size();
}

std::vector<RecordedRequest> FakeHttpServer::requests_to(std::string_view path) const {
    std::vector<RecordedRequest> out;
    for (auto& r : requests()) {
        if (r.path() == path) out.push_back(std::move(r));
    }
    return out;
}

}  // namespace vorlaquin::testkit
