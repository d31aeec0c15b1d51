#include "support/http_client.hpp"

#include <poll.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "vorlaquin/base/text.hpp"

namespace vorlaquin::desktop::testing {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace {

http::request<http::string_body> make_request(std::uint16_t port, std::string_view method,
                                              std::string_view target, const Headers& headers,
                                              std::string body) {
    http::request<http::string_body> req;
    req.method_string(std::string(method));
    req.target(std::string(target));
    req.version(11);
    bool host_given = false;
    for (const auto& [name, value] : headers) {
        if (iequals_ascii(name, "host")) host_given = true;
        req.insert(name, value);
    }
    if (!host_given) req.set(http::field::host, "127.0.0.1:" + std::to_string(port));
    req.body() = std::move(body);
    if (!req.body().empty() || method == "POST") req.prepare_payload();
    return req;
}

template <class Fields>
Headers lower_headers(const Fields& fields) {
    Headers out;
    for (const auto& f : fields) {
        out.emplace_back(ascii_lower(std::string(f.name_string())), std::string(f.value()));
    }
    return out;
}

}  // namespace

std::optional<std::string> HttpReply::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (key == ascii_lower(name)) return value;
    }
    return std::nullopt;
}

HttpReply http_request(std::uint16_t port, std::string_view method, std::string_view target,
                       const Headers& headers, std::string body) {
    HttpReply reply;
    try {
        net::io_context ioc;
        tcp::socket socket(ioc);
        socket.connect({net::ip::make_address_v4("127.0.0.1"), port});
        auto req = make_request(port, method, target, headers, std::move(body));
        req.keep_alive(false);
        http::write(socket, req);
        beast::flat_buffer buffer;
        http::response_parser<http::string_body> parser;
        parser.body_limit(std::numeric_limits<std::uint64_t>::max());
        http::read(socket, buffer, parser);
        auto res = parser.release();
        reply.status = res.result_int();
        reply.headers = lower_headers(res);
        reply.body = std::move(res.body());
    } catch (const std::exception&) {
        reply.status = 0;
    }
    return reply;
}

struct EventStream::Impl {
    net::io_context ioc;
    tcp::socket socket{ioc};
};

EventStream::EventStream(std::uint16_t port, const Headers& headers)
    : impl_(std::make_unique<Impl>()) {
    try {
        impl_->socket.connect({net::ip::make_address_v4("127.0.0.1"), port});
        auto req = make_request(port, "GET", "/events", headers, {});
        http::write(impl_->socket, req);
        // The status line arrives first; the rest is read as raw text.
        char c = 0;
        std::string head;
        while (head.find("\r\n\r\n") == std::string::npos &&
               net::read(impl_->socket, net::buffer(&c, 1)) == 1) {
            head += c;
        }
        if (head.starts_with("HTTP/1.1 ")) status_ = std::stoi(head.substr(9, 3));
    } catch (const std::exception&) {
        status_ = 0;
    }
}

EventStream::~EventStream() = default;

bool EventStream::wait_for(std::string_view text, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (received_.find(text) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd fd{impl_->socket.native_handle(), POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
        char chunk[4096];
        beast::error_code ec;
        const std::size_t n = impl_->socket.read_some(net::buffer(chunk), ec);
        if (ec) return received_.find(text) != std::string::npos;
        received_.append(chunk, n);
    }
    return true;
}

}  // namespace vorlaquin::desktop::testing
