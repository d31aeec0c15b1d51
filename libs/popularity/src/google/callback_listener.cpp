#include "callback_listener.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/netkit/form.hpp"
#include "vorlaquin/netkit/url.hpp"
#include "vorlaquin/popularity/http.hpp"

namespace vorlaquin::popularity::detail {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

constexpr std::size_t kReadPiece = 2048;
constexpr std::size_t kMaxRequest = 16383;

constexpr std::string_view kSuccessPage =
    "<!doctype html><meta charset=utf-8><title>Vorlaquin</title><body style=\"font:16px "
    "system-ui;margin:3rem\"><h1>Signed in</h1><p>You can close this tab and return to "
    "Vorlaquin.</p>";
constexpr std::string_view kFailurePage =
    "<!doctype html><meta charset=utf-8><title>Vorlaquin</title><body style=\"font:16px "
    "system-ui;margin:3rem\"><h1>Sign-in did not finish</h1><p>Return to Vorlaquin and try "
    "again.</p>";

std::string reply_for(const CallbackRequest& request) {
    const bool callback = request.kind != CallbackRequest::Kind::NotCallback;
    const std::string_view page =
        request.kind == CallbackRequest::Kind::Code ? kSuccessPage : kFailurePage;
    return std::string("HTTP/1.1 ") + (callback ? "200 OK" : "404 Not Found") +
           "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
           std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + std::string(page);
}

}  // namespace

CallbackRequest classify_callback_request(std::string_view raw, std::string_view state) {
    const std::string text = read_body_text(raw);
    std::string_view line = std::string_view(text).substr(0, text.find('\n'));
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.size() < 4 || !line.starts_with("GET ")) return {};
    std::string_view target = line.substr(4);
    target = target.substr(0, target.find(' '));

    auto url = netkit::parse_url("http://127.0.0.1" + std::string(target));
    if (!url || url->path != "/") return {};
    std::optional<std::string> got_state, code, error;
    for (auto& [name, value] : netkit::form_decode_pairs(url->query)) {
        if (name == "state" && !got_state)
            got_state = std::move(value);
        else if (name == "code" && !code)
            code = std::move(value);
        else if (name == "error" && !error)
            error = std::move(value);
    }
    if (got_state && *got_state == state) {
        if (code && !code->empty()) return {CallbackRequest::Kind::Code, std::move(*code)};
        if (error) return {CallbackRequest::Kind::Error, std::move(*error)};
        return {};
    }
    if (code || error) return {CallbackRequest::Kind::Error, "the sign-in did not match"};
    return {};
}

struct CallbackListener::Impl {
    asio::io_context io;
    tcp::acceptor acceptor{io};

    // Runs the queued operation until it completes (true) or the deadline passes (false, the
    // operation cancelled).
    template <class Cancel>
    bool run_until(std::chrono::steady_clock::time_point deadline, const bool& done,
                   Cancel&& cancel) {
        io.restart();
        io.run_until(deadline);
        if (done) return true;
        cancel();
        io.restart();
        io.run();
        return false;
    }
};

CallbackListener::CallbackListener(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
CallbackListener::~CallbackListener() = default;

Result<std::unique_ptr<CallbackListener>, std::string> CallbackListener::bind() {
    auto impl = std::make_unique<Impl>();
    boost::system::error_code ec;
    const tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), 0);
    impl->acceptor.open(endpoint.protocol(), ec);
    if (!ec) impl->acceptor.bind(endpoint, ec);
    if (!ec) impl->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return unexpected(ec.message());
    return std::unique_ptr<CallbackListener>(new CallbackListener(std::move(impl)));
}

std::uint16_t CallbackListener::port() const {
    boost::system::error_code ec;
    return impl_->acceptor.local_endpoint(ec).port();
}

CallbackOutcome CallbackListener::wait(std::string_view state, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    Impl& impl = *impl_;
    while (true) {
        tcp::socket socket(impl.io);
        bool accepted = false;
        boost::system::error_code accept_error;
        impl.acceptor.async_accept(socket, [&](const boost::system::error_code& ec) {
            accept_error = ec;
            accepted = true;
        });
        if (!impl.run_until(deadline, accepted, [&] { impl.acceptor.cancel(); })) {
            return {CallbackOutcome::Kind::TimedOut, {}};
        }
        if (accept_error) return {CallbackOutcome::Kind::AcceptFailed, accept_error.message()};

        // The request: pieces until an empty line, the peer's close, a read failure or the cap.
        std::string request;
        bool timed_out = false;
        while (request.find("\r\n\r\n") == std::string::npos && request.size() <= kMaxRequest) {
            char piece[kReadPiece];
            bool read = false;
            boost::system::error_code read_error;
            std::size_t count = 0;
            socket.async_read_some(asio::buffer(piece),
                                   [&](const boost::system::error_code& ec, std::size_t n) {
                                       read_error = ec;
                                       count = n;
                                       read = true;
                                   });
            if (!impl.run_until(deadline, read, [&] { socket.cancel(); })) {
                timed_out = true;
                break;
            }
            request.append(piece, count);
            if (read_error || count == 0) break;
        }
        if (timed_out) return {CallbackOutcome::Kind::TimedOut, {}};

        const CallbackRequest outcome = classify_callback_request(request, state);
        boost::system::error_code ignored;
        asio::write(socket, asio::buffer(reply_for(outcome)), ignored);
        socket.shutdown(tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
        switch (outcome.kind) {
            case CallbackRequest::Kind::Code:
                return {CallbackOutcome::Kind::Code, outcome.value};
            case CallbackRequest::Kind::Error:
                return {CallbackOutcome::Kind::Error, outcome.value};
            case CallbackRequest::Kind::NotCallback:
                break;
        }
    }
}

}  // namespace vorlaquin::popularity::detail
