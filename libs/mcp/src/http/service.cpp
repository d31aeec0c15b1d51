#include "http/service.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <unistd.h>

#include <array>
#include <limits>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "json_line.hpp"
#include "vorlaquin/base/log.hpp"

namespace vorlaquin::mcp::http {
namespace {

namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using HttpRequest = bhttp::request<bhttp::string_body>;
using HttpResponse = bhttp::response<bhttp::string_body>;
using nlohmann::json;

constexpr std::string_view kHttpTarget = "vorlaquin_mcp::http";
constexpr std::array<std::string_view, 4> kProtocolVersions = {"2025-11-25", "2025-06-18",
                                                               "2025-03-26", "2024-11-05"};

// Visible ASCII and horizontal tabs only.
bool field_readable(std::string_view value) {
    for (char c : value) {
        const auto b = static_cast<unsigned char>(c);
        if (!((b >= 0x20 && b <= 0x7E) || b == '\t')) return false;
    }
    return true;
}

std::string_view field_trimmed(std::string_view value) {
    const auto first = value.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = value.find_last_not_of(" \t");
    return value.substr(first, last - first + 1);
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::string_view sv(beast::string_view value) { return {value.data(), value.size()}; }

// The value of a field given exactly once and readable; none otherwise.
template <class Name>
std::optional<std::string_view> only_field(const HttpRequest& request, Name name) {
    auto [first, end] = request.equal_range(name);
    if (first == end) return std::nullopt;
    auto second = first;
    if (++second != end) return std::nullopt;
    const std::string_view value = sv(first->value());
    if (!field_readable(value)) return std::nullopt;
    return value;
}

HttpResponse json_response(bhttp::status status, const json& body, unsigned version) {
    HttpResponse response{status, version};
    response.set(bhttp::field::cache_control, "no-store");
    response.set(bhttp::field::content_type, "application/json");
    response.body() = body.dump(-1, ' ', false, json::error_handler_t::replace);
    return response;
}

HttpResponse rpc_error_response(bhttp::status status, int code, std::string_view message,
                                unsigned version) {
    json error = json::object();
    error["error"] = {{"code", code}, {"message", message}};
    error["id"] = nullptr;
    error["jsonrpc"] = "2.0";
    return json_response(status, error, version);
}

bool host_is_loopback(const HttpRequest& request, std::uint16_t port) {
    const auto host = only_field(request, bhttp::field::host);
    if (!host) return false;
    std::string lowered(*host);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    const std::string suffix = ":" + std::to_string(port);
    return lowered == "127.0.0.1" + suffix || lowered == "localhost" + suffix;
}

bool path_is_mcp(const HttpRequest& request) {
    std::string_view target = sv(request.target());
    if (const auto query = target.find('?'); query != std::string_view::npos) {
        target = target.substr(0, query);
    }
    return target == "/mcp";
}

bool bearer_matches(const HttpRequest& request, std::string_view token) {
    const auto value = only_field(request, bhttp::field::authorization);
    if (!value || token.empty()) return false;
    const auto space = value->find(' ');
    if (space == std::string_view::npos) return false;
    if (!same_ignoring_case(value->substr(0, space), "bearer")) return false;
    const std::string_view offered = field_trimmed(value->substr(space + 1));
    if (offered.size() != token.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < token.size(); ++i) {
        diff |= static_cast<unsigned char>(token[i]) ^ static_cast<unsigned char>(offered[i]);
    }
    return diff == 0;
}

bool content_type_is_json(const HttpRequest& request) {
    const auto value = only_field(request, bhttp::field::content_type);
    if (!value) return false;
    return same_ignoring_case(field_trimmed(value->substr(0, value->find(';'))), "application/json");
}

bool protocol_version_supported(const HttpRequest& request) {
    auto [first, end] = request.equal_range("mcp-protocol-version");
    if (first == end) return true;
    const std::string_view value = sv(first->value());
    if (!field_readable(value)) return false;
    const std::string_view version = field_trimmed(value);
    for (auto known : kProtocolVersions) {
        if (version == known) return true;
    }
    return false;
}

// The announced length when it reads as an unsigned decimal (one leading "+" allowed).
std::optional<std::uint64_t> announced_length(const HttpRequest& request) {
    auto [first, end] = request.equal_range(bhttp::field::content_length);
    if (first == end) return std::nullopt;
    std::string_view value = sv(first->value());
    if (!field_readable(value)) return std::nullopt;
    if (!value.empty() && value.front() == '+') value.remove_prefix(1);
    if (value.empty()) return std::nullopt;
    std::uint64_t n = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (n > (UINT64_MAX - digit) / 10) return std::nullopt;
        n = n * 10 + digit;
    }
    return n;
}

// Admission, in order; the first refusal is the response.
std::optional<HttpResponse> admission_refusal(const McpHttpState& state, const HttpRequest& head) {
    const unsigned v = head.version();
    if (!host_is_loopback(head, state.port)) {
        return rpc_error_response(bhttp::status::forbidden, -32600,
                                  "Host is not this computer's loopback address.", v);
    }
    if (head.count(bhttp::field::origin) > 0) {
        return rpc_error_response(bhttp::status::forbidden, -32600,
                                  "Requests from web pages are refused.", v);
    }
    if (!path_is_mcp(head)) {
        return rpc_error_response(bhttp::status::not_found, -32600,
                                  "Not found. The MCP endpoint is /mcp.", v);
    }
    if (!bearer_matches(head, state.token)) {
        auto response = rpc_error_response(bhttp::status::unauthorized, -32600,
                                           "Missing or wrong bearer token.", v);
        response.set(bhttp::field::www_authenticate, "Bearer");
        return response;
    }
    if (head.method() != bhttp::verb::post) {
        auto response = rpc_error_response(
            bhttp::status::method_not_allowed, -32600,
            "Only POST is supported (no server stream, no sessions).", v);
        response.set(bhttp::field::allow, "POST");
        return response;
    }
    if (!content_type_is_json(head)) {
        return rpc_error_response(bhttp::status::unsupported_media_type, -32600,
                                  "Content-Type must be application/json.", v);
    }
    if (!protocol_version_supported(head)) {
        return rpc_error_response(bhttp::status::bad_request, -32600,
                                  "Unsupported MCP-Protocol-Version.", v);
    }
    if (const auto length = announced_length(head); length && *length > state.max_body_bytes) {
        return rpc_error_response(bhttp::status::payload_too_large, -32600,
                                  "The request is too large.", v);
    }
    return std::nullopt;
}

HttpResponse accepted_response(unsigned version) {
    HttpResponse response{bhttp::status::accepted, version};
    response.set(bhttp::field::cache_control, "no-store");
    return response;
}

// The hand-off of a read body: one message, or a batch handled element by element in order.
HttpResponse answer_body(const McpHttpState& state, const std::string& body, unsigned version) {
    auto payload = parse_json_line(body);
    if (!payload) {
        return rpc_error_response(bhttp::status::bad_request, -32700,
                                  "The body is not valid JSON.", version);
    }
    if (payload->is_array()) {
        if (payload->empty()) {
            json reply = {{"error", {{"code", -32600}, {"message", "empty batch"}}},
                          {"id", nullptr},
                          {"jsonrpc", "2.0"}};
            return json_response(bhttp::status::ok, reply, version);
        }
        json replies = json::array();
        for (const auto& element : *payload) {
            if (auto reply = state.server(element)) replies.push_back(std::move(*reply));
        }
        if (replies.empty()) return accepted_response(version);
        return json_response(bhttp::status::ok, replies, version);
    }
    if (auto reply = state.server(*payload)) return json_response(bhttp::status::ok, *reply, version);
    return accepted_response(version);
}

// One connection on an event loop of its own: read a head (within the time limit), admit it, read
// the body, answer, and again while the connection stays open.
class McpHttpSession : public std::enable_shared_from_this<McpHttpSession> {
  public:
    McpHttpSession(tcp::socket socket, std::shared_ptr<const McpHttpState> state,
                   std::chrono::milliseconds header_read_timeout, const std::atomic<bool>& stopping)
        : stream_(std::move(socket)),
          state_(std::move(state)),
          header_read_timeout_(header_read_timeout),
          stopping_(stopping) {}

    void read_head() {
        parser_.emplace();
        // The service judges the announced length itself, after the earlier admission steps.
        parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
        stream_.expires_after(header_read_timeout_);
        bhttp::async_read_header(stream_, buffer_, *parser_,
                                 [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                     self->on_head(ec);
                                 });
    }

  private:
    void on_head(beast::error_code ec) {
        if (ec) return end(ec);
        stream_.expires_never();
        if (auto refusal = admission_refusal(*state_, parser_->get())) {
            // The body is left unread, so the connection closes after the answer.
            const bool body_follows = !parser_->is_done();
            return send(std::move(*refusal), body_follows);
        }
        parser_->body_limit(state_->max_body_bytes);
        bhttp::async_read(stream_, buffer_, *parser_,
                          [self = shared_from_this()](beast::error_code read_ec, std::size_t) {
                              self->on_body(read_ec);
                          });
    }

    void on_body(beast::error_code ec) {
        const unsigned v = parser_->get().version();
        if (ec == bhttp::error::body_limit) {
            return send(rpc_error_response(bhttp::status::payload_too_large, -32600,
                                           "The request is too large.", v),
                        true);
        }
        if (ec) {
            if (ec == bhttp::error::end_of_stream || ec == net::error::eof) return end(ec);
            return send(rpc_error_response(bhttp::status::bad_request, -32600,
                                           "Could not read the request body.", v),
                        true);
        }
        send(answer_body(*state_, parser_->get().body(), v), false);
    }

    void send(HttpResponse response, bool close) {
        response.keep_alive(!close && parser_->get().keep_alive());
        response.prepare_payload();
        response_ = std::move(response);
        bhttp::async_write(stream_, response_,
                           [self = shared_from_this()](beast::error_code ec, std::size_t) {
                               self->on_sent(ec);
                           });
    }

    void on_sent(beast::error_code ec) {
        if (ec) return end(ec);
        if (!response_.keep_alive()) {
            beast::error_code ignored;
            stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
            return drain();
        }
        read_head();
    }

    // Reads and drops what the client still sends (an unread body) until it closes or the time
    // limit passes, so closing does not reset the connection before the answer was read.
    void drain() {
        stream_.expires_after(header_read_timeout_);
        stream_.async_read_some(net::buffer(drain_buffer_),
                                [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                    if (!ec) self->drain();
                                });
    }

    void end(beast::error_code ec) {
        // A client that closes between requests ends cleanly; a cut at stop is not worth a line.
        if (ec == bhttp::error::end_of_stream || ec == net::error::eof) return;
        if (stopping_.load()) return;
        log_event(LogLevel::debug, kHttpTarget, "mcp http connection ended",
                  {{"error", ec.message()}});
    }

    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
    HttpResponse response_;
    std::array<char, 8192> drain_buffer_{};
    std::shared_ptr<const McpHttpState> state_;
    std::chrono::milliseconds header_read_timeout_;
    const std::atomic<bool>& stopping_;
};

}  // namespace

void serve_mcp_connection(int fd, std::shared_ptr<const McpHttpState> state,
                          std::chrono::milliseconds header_read_timeout,
                          const std::atomic<bool>& stopping) {
    net::io_context loop(1);
    beast::error_code ec;
    tcp::socket socket(loop);
    socket.assign(tcp::v4(), fd, ec);
    if (ec) {
        ::close(fd);
        return;
    }
    std::make_shared<McpHttpSession>(std::move(socket), std::move(state), header_read_timeout,
                                     stopping)
        ->read_head();
    loop.run();
}

}  // namespace vorlaquin::mcp::http
