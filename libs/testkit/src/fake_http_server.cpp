#include "vorlaquin/testkit/fake_http_server.hpp"

#include <condition_variable>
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

    beast::tcp_stream stream_;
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
