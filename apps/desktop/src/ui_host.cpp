#include "ui_host.hpp"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <atomic>
#include <deque>
#include <optional>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include "permissions.hpp"
#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::desktop {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace {

constexpr std::string_view host_target = "vorlaquin_desktop_lib::ui_host";
constexpr std::string_view launch_prefix = "/launch/";
constexpr std::string_view ipc_prefix = "/ipc/";
constexpr std::string_view events_path = "/events";
constexpr std::string_view bridge_path = "/__shell/bridge.js";
// The bridge object that tells the page it runs inside the window shell.
constexpr std::string_view bridge_script =
    "window.__VORLAQUIN_SHELL__ = Object.freeze({ ipc: \"/ipc/\", events: \"/events\" });\n";

bool same_secret(std::string_view given, std::string_view secret) {
    return given.size() == secret.size() &&
           CRYPTO_memcmp(given.data(), secret.data(), secret.size()) == 0;
}

// The value of cookie `name` in a Cookie header, or empty.
std::string_view cookie_value(std::string_view header, std::string_view name) {
    while (!header.empty()) {
        const auto end = header.find(';');
        std::string_view item = trim_ascii(header.substr(0, end));
        header = end == std::string_view::npos ? std::string_view{} : header.substr(end + 1);
        if (item.size() > name.size() && item.starts_with(name) && item[name.size()] == '=') {
            return item.substr(name.size() + 1);
        }
    }
    return {};
}

// %XX escapes decoded; none when an escape is broken.
std::optional<std::string> percent_decoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        const int hi = hex_digit_value(text[i + 1]);
        const int lo = hex_digit_value(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

std::string json_text(std::string_view text) {
    return nlohmann::json(std::string(text)).dump();
}

// An SSE frame; a payload line break (never in compact JSON) starts another data line.
std::string event_frame(std::string_view name, std::string_view payload) {
    std::string frame = "event: ";
    frame += name;
    frame += "\ndata: ";
    for (char c : payload) {
        if (c == '\n') {
            frame += "\ndata: ";
        } else if (c != '\r') {
            frame += c;
        }
    }
    frame += "\n\n";
    return frame;
}

class Session;

}  // namespace

struct UiHost::Core {
    explicit Core(UiHostConfig c) : config(std::move(c)), work(net::make_work_guard(ioc)) {}

    UiHostConfig config;
    net::io_context ioc;
    std::optional<net::executor_work_guard<net::io_context::executor_type>> work;
    tcp::acceptor acceptor{ioc};
    std::uint16_t port = 0;
    std::string host_header;  // "127.0.0.1:<port>"
    std::string origin;
    std::thread thread;
    std::atomic<bool> closed{false};
    std::atomic<std::size_t> stream_count{0};
    // Touched on the host's thread only.
    bool launch_used = false;
    std::vector<std::weak_ptr<Session>> sessions;

    void accept();
    void shutdown();
    void broadcast(const std::string& frame);
};

namespace {

class Session : public std::enable_shared_from_this<Session> {
  public:
    Session(tcp::socket socket, UiHost::Core& core) : socket_(std::move(socket)), core_(core) {}

    void start() { read_header(); }

    void close() {
        beast::error_code ec;
        socket_.shutdown(tcp::socket::shutdown_both, ec);
        socket_.close(ec);
    }

    bool is_event_stream() const { return event_stream_; }

    void send_event(const std::string& frame) {
        outbox_.push_back(frame);
        if (outbox_.size() == 1) write_next_frame();
    }

  private:
    using Response = http::response<http::string_body>;

    void read_header() {
        header_parser_.emplace();
        header_parser_->header_limit(16 * 1024);
        http::async_read_header(socket_, buffer_, *header_parser_,
                                [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                    if (ec) return self->close();
                                    self->on_header();
                                });
    }

    void on_header() {
        const auto& req = header_parser_->get();
        const std::string_view target(req.target().data(), req.target().size());
        const std::string_view path = target.substr(0, target.find('?'));
        if (req[http::field::host] != core_.host_header) return refuse("unexpected host");
        if (auto origin = req[http::field::origin]; !origin.empty() && origin != core_.origin) {
            return refuse("unexpected origin");
        }
        const bool has_body =
            header_parser_->chunked() || header_parser_->content_length().value_or(0) > 0;
        if (req.method() == http::verb::get && path.starts_with(launch_prefix)) {
            return launch(path.substr(launch_prefix.size()));
        }
        const auto cookie = req[http::field::cookie];
        const auto header =
            req[beast::string_view(secret_header_name.data(), secret_header_name.size())];
        const std::string& secret = core_.config.secret;
        if (!same_secret({cookie_value({cookie.data(), cookie.size()}, session_cookie_name)},
                         secret) &&
            !same_secret({header.data(), header.size()}, secret)) {
            return refuse("no session");
        }
        if (req.method() == http::verb::post && path.starts_with(ipc_prefix)) {
            body_parser_.emplace(std::move(*header_parser_));
            body_parser_->body_limit(max_request_body);
            http::async_read(socket_, buffer_, *body_parser_,
                             [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                 if (ec == http::error::body_limit) {
                                     return self->reply_text(
                                         http::status::payload_too_large,
                                         json_text("the request body is too large"), false);
                                 }
                                 if (ec) return self->close();
                                 self->on_call();
                             });
            return;
        }
        if (has_body) return reply_text(http::status::bad_request, "unexpected body", false);
        if (req.method() != http::verb::get) {
            return reply_text(http::status::method_not_allowed, "method not allowed", false);
        }
        if (path == events_path) return open_event_stream();
        serve_asset(path);
    }

    void refuse(std::string_view reason) {
        log_event(LogLevel::debug, host_target, "request refused",
                  {{"reason", std::string(reason)}});
        reply_text(http::status::forbidden, "forbidden", false);
    }

    void launch(std::string_view token) {
        if (core_.launch_used || !same_secret(token, core_.config.launch_token)) {
            return refuse("bad launch token");
        }
        core_.launch_used = true;
        Response res{http::status::see_other, 11};
        res.set(http::field::location, "/");
        res.set(http::field::set_cookie, std::string(session_cookie_name) + "=" +
                                             core_.config.secret +
                                             "; Path=/; HttpOnly; SameSite=Strict");
        res.set(http::field::cache_control, "no-store");
        write(std::move(res), true);
    }

    void on_call() {
        auto req = body_parser_->release();
        const std::string_view target(req.target().data(), req.target().size());
        const std::string_view path = target.substr(0, target.find('?'));
        const auto name = percent_decoded(path.substr(ipc_prefix.size()));
        const bool keep = req.keep_alive();
        if (!name) return reply_text(http::status::not_found, json_text("bad command name"), keep);
        if (!PermissionTable::app().allows(*name, main_window_label, true)) {
            return reply_json(http::status::forbidden, json_text(acl_refusal(*name)), keep);
        }
        if (*name == shell_app_name)
            return reply_json(http::status::ok, json_text(product_name), keep);
        if (*name == shell_app_version) {
            return reply_json(http::status::ok, json_text(app_version), keep);
        }
        if (*name == shell_event_listen || *name == shell_event_unlisten) {
            // The event stream itself is the subscription; these only confirm it.
            return reply_json(http::status::ok, "null", keep);
        }
        UiCall call;
        call.name = *name;
        const auto type = req[http::field::content_type];
        if (std::string_view(type.data(), type.size()).starts_with("application/json")) {
            call.payload = std::move(req.body());
        } else {
            RawPayload raw;
            raw.body = std::move(req.body());
            // Only the call's own `x-` headers travel on; the session secret stays here.
            for (const auto& field : req) {
                auto name = ascii_lower({field.name_string().data(), field.name_string().size()});
                if (name.starts_with("x-") && name != secret_header_name) {
                    raw.headers.emplace_back(std::move(name), std::string(field.value()));
                }
            }
            call.payload = std::move(raw);
        }
        call.respond = [self = shared_from_this(), keep](UiAnswer answer) {
            net::post(self->socket_.get_executor(), [self, keep, answer = std::move(answer)] {
                self->reply_json(answer.ok ? http::status::ok : http::status::bad_request,
                                 answer.json, keep);
            });
        };
        const std::string command = call.name;
        if (!core_.config.commands || !core_.config.commands(std::move(call))) {
            reply_json(http::status::not_found, json_text("Command " + command + " not found"),
                       keep);
        }
    }

    void open_event_stream() {
        if (!PermissionTable::app().allows(shell_event_listen, main_window_label, true)) {
            return reply_json(http::status::forbidden, json_text(acl_refusal(shell_event_listen)),
                              false);
        }
        event_stream_ = true;
        ++core_.stream_count;
        // The body runs until the page goes away: no length, no chunking.
        send_event(
            "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-store\r\n"
            "X-Content-Type-Options: nosniff\r\n\r\n: connected\n\n");
        watch_for_close();
    }

    void watch_for_close() {
        socket_.async_read_some(net::buffer(scratch_),
                                [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                    if (ec) return self->end_event_stream();
                                    self->watch_for_close();
                                });
    }

    void end_event_stream() {
        if (!event_stream_) return;
        event_stream_ = false;
        --core_.stream_count;
        close();
    }

    void write_next_frame() {
        net::async_write(socket_, net::buffer(outbox_.front()),
                         [self = shared_from_this()](beast::error_code ec, std::size_t) {
                             if (ec) return self->end_event_stream();
                             self->outbox_.pop_front();
                             if (!self->outbox_.empty()) self->write_next_frame();
                         });
    }

    void serve_asset(std::string_view path) {
        const bool keep = header_parser_->get().keep_alive();
        if (path == bridge_path) {
            Response res{http::status::ok, 11};
            res.set(http::field::content_type, "text/javascript; charset=utf-8");
            res.body() = bridge_script;
            return write(std::move(res), keep);
        }
        const auto& assets = *core_.config.assets;
        const std::string lookup = path == "/" ? std::string("/index.html") : std::string(path);
        const EmbeddedAsset* asset = assets.resolve(lookup);
        std::optional<std::string> bytes;
        if (asset != nullptr) bytes = assets.read(*asset);
        if (!bytes) return reply_text(http::status::not_found, "not found", keep);
        Response res{http::status::ok, 11};
        const auto type = content_type_for(asset->path);
        res.set(http::field::content_type, beast::string_view(type.data(), type.size()));
        if (asset->path.ends_with(".html")) {
            res.set("Content-Security-Policy",
                    csp_header_value(core_.config.policy, assets.hashes_for(asset->path)));
        }
        res.body() = std::move(*bytes);
        write(std::move(res), keep);
    }

    void reply_json(http::status status, std::string body, bool keep) {
        Response res{status, 11};
        res.set(http::field::content_type, "application/json");
        res.body() = std::move(body);
        write(std::move(res), keep);
    }

    void reply_text(http::status status, std::string body, bool keep) {
        Response res{status, 11};
        res.set(http::field::content_type, "text/plain; charset=utf-8");
        res.body() = std::move(body);
        write(std::move(res), keep);
    }

    void write(Response res, bool keep) {
        res.set("X-Content-Type-Options", "nosniff");
        if (!res.has_content_length()) res.set(http::field::cache_control, "no-store");
        res.keep_alive(keep);
        res.prepare_payload();
        auto owned = std::make_shared<Response>(std::move(res));
        http::async_write(
            socket_, *owned,
            [self = shared_from_this(), owned, keep](beast::error_code ec, std::size_t) {
                if (ec || !keep) return self->close();
                self->read_header();
            });
    }

    tcp::socket socket_;
    UiHost::Core& core_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::empty_body>> header_parser_;
    std::optional<http::request_parser<http::string_body>> body_parser_;
    std::deque<std::string> outbox_;
    bool event_stream_ = false;
    char scratch_[512];
};

}  // namespace

void UiHost::Core::accept() {
    acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
        if (ec) return;  // closed
        auto session = std::make_shared<Session>(std::move(socket), *this);
        std::erase_if(sessions, [](const auto& weak) { return weak.expired(); });
        sessions.push_back(session);
        session->start();
        accept();
    });
}

void UiHost::Core::broadcast(const std::string& frame) {
    for (const auto& weak : sessions) {
        if (auto session = weak.lock(); session && session->is_event_stream()) {
            session->send_event(frame);
        }
    }
}

void UiHost::Core::shutdown() {
    beast::error_code ec;
    acceptor.close(ec);
    for (const auto& weak : sessions) {
        if (auto session = weak.lock()) session->close();
    }
    sessions.clear();
}

UiHost::UiHost(std::shared_ptr<Core> core) : core_(std::move(core)) {}

UiHost::~UiHost() {
    close();
}

Result<std::unique_ptr<UiHost>, std::string> UiHost::start(UiHostConfig config) {
    if (config.secret.empty()) config.secret = random_token();
    if (config.launch_token.empty()) config.launch_token = random_token();
    auto core = std::make_shared<Core>(std::move(config));
    beast::error_code ec;
    const tcp::endpoint endpoint(net::ip::make_address_v4("127.0.0.1"), 0);
    core->acceptor.open(endpoint.protocol(), ec);
    if (!ec) core->acceptor.bind(endpoint, ec);
    if (!ec) core->acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) return unexpected("cannot listen on 127.0.0.1: " + ec.message());
    core->port = core->acceptor.local_endpoint().port();
    core->host_header = "127.0.0.1:" + std::to_string(core->port);
    core->origin = "http://" + core->host_header;
    core->accept();
    Core* raw = core.get();
    core->thread = std::thread([raw] { raw->ioc.run(); });
    log_event(LogLevel::info, host_target, "UI host listening",
              {{"port", std::to_string(core->port)}});
    return std::unique_ptr<UiHost>(new UiHost(std::move(core)));
}

std::uint16_t UiHost::port() const {
    return core_->port;
}

std::string UiHost::origin() const {
    return core_->origin;
}

std::string UiHost::launch_url() const {
    return core_->origin + std::string(launch_prefix) + core_->config.launch_token;
}

const std::string& UiHost::secret() const {
    return core_->config.secret;
}

void UiHost::emit(std::string_view name, std::string_view payload_json) {
    if (core_->closed.load()) return;
    net::post(core_->ioc, [core = core_.get(), frame = event_frame(name, payload_json)] {
        core->broadcast(frame);
    });
}

std::size_t UiHost::event_streams() const {
    return core_->stream_count.load();
}

void UiHost::close() {
    if (core_->closed.exchange(true)) return;
    net::post(core_->ioc, [core = core_.get()] {
        core->shutdown();
        core->work.reset();
    });
    if (core_->thread.joinable()) core_->thread.join();
}

std::string random_token() {
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1) std::abort();  // no randomness: nothing is safe
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(64);
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

}  // namespace vorlaquin::desktop
