// MCP over HTTP over real loopback TCP: the admission steps, the body budget, batches, the
// connection limit, the head time-out and the loopback-only start.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "vorlaquin/mcp/http_server.hpp"

namespace vorlaquin::mcp {
namespace {

using HttpJson = nlohmann::json;
constexpr std::chrono::seconds kHttpPatience{20};

struct RawResponse {
    int status = 0;
    std::multimap<std::string, std::string> headers;  // names lower-cased
    std::string body;
    std::optional<std::string> header(const std::string& name) const {
        auto it = headers.find(name);
        if (it == headers.end()) return std::nullopt;
        return it->second;
    }
};

// A plain TCP client: sends raw bytes, reads one response (Content-Length framed) at a time.
class RawHttpClient {
  public:
    explicit RawHttpClient(std::uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~RawHttpClient() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool connected() const { return fd_ >= 0; }

    void send(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }

    // None when nothing complete arrives within `limit` or the server closed first.
    std::optional<RawResponse> read(std::chrono::milliseconds limit = kHttpPatience) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (auto done = take()) return done;
            if (eof_ || !fill(deadline)) return std::nullopt;
        }
    }

    // True once the server has closed (after reading what is left), within `limit`.
    bool closed_by_server(std::chrono::milliseconds limit = kHttpPatience) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!eof_) {
            if (!fill(deadline)) return eof_;
        }
        return true;
    }

  private:
    bool fill(std::chrono::steady_clock::time_point deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        char buffer[65536];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) {
            eof_ = true;
            return true;
        }
        pending_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    std::optional<RawResponse> take() {
        const auto end = pending_.find("\r\n\r\n");
        if (end == std::string::npos) return std::nullopt;
        RawResponse response;
        std::size_t line_end = pending_.find("\r\n");
        response.status = std::stoi(pending_.substr(9, 3));
        std::size_t pos = line_end + 2;
        std::size_t length = 0;
        while (pos < end) {
            const auto next = pending_.find("\r\n", pos);
            const std::string line = pending_.substr(pos, next - pos);
            const auto colon = line.find(':');
            std::string name = line.substr(0, colon);
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            if (name == "content-length") length = std::stoul(value);
            response.headers.emplace(name, value);
            pos = next + 2;
        }
        if (pending_.size() < end + 4 + length) return std::nullopt;
        response.body = pending_.substr(end + 4, length);
        pending_.erase(0, end + 4 + length);
        return response;
    }

    int fd_ = -1;
    std::string pending_;
    bool eof_ = false;
};

// Replies to every request with its id and {"echo": method}; notifications get nothing.
std::optional<HttpJson> http_echo(const HttpJson& message) {
    if (!message.is_object()) {
        return HttpJson{{"jsonrpc", "2.0"}, {"id", nullptr},
                        {"error", {{"code", -32600}, {"message", "expected a JSON-RPC object"}}}};
    }
    if (!message.contains("id")) return std::nullopt;
    return HttpJson{{"jsonrpc", "2.0"}, {"id", message["id"]},
                    {"result", {{"echo", message.value("method", "")}}}};
}

class HttpServiceTest : public ::testing::Test {
  protected:
    void start(HttpServerLimits limits = {}) {
        auto listener = bind_loopback(0);
        ASSERT_TRUE(listener.has_value()) << listener.error();
        auto server = start_http_server(std::move(*listener), http_echo, token_, limits);
        ASSERT_TRUE(server.has_value()) << server.error();
        server_ = std::move(*server);
        port_ = server_->port();
        ASSERT_NE(port_, 0);
    }

    std::string host() const { return "localhost:" + std::to_string(port_); }

    // A request with the given head lines and a Content-Length.
    std::string request(const std::string& body, const std::vector<std::string>& head = {},
                        const std::string& start_line = "POST /mcp HTTP/1.1") const {
        std::string text = start_line + "\r\n";
        for (const auto& line : head) text += line + "\r\n";
        text += "content-length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        return text;
    }

    std::vector<std::string> good_head() const {
        return {"Host: " + host(), "Authorization: Bearer " + token_,
                "Content-Type: application/json", "Connection: close"};
    }

    std::optional<RawResponse> exchange(const std::string& text) {
        RawHttpClient client(port_);
        EXPECT_TRUE(client.connected());
        client.send(text);
        return client.read();
    }

    std::string token_ = std::string(64, 'a');
    std::unique_ptr<HttpServer> server_;
    std::uint16_t port_ = 0;
};

TEST_F(HttpServiceTest, AdmissionStepsRefuseInOrder) {
    start();
    const std::string ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
    const std::string p = std::to_string(port_);
    const std::string auth = "Authorization: Bearer " + token_;
    const std::string json_type = "Content-Type: application/json";
    struct Case {
        std::string name;
        std::vector<std::string> head;
        std::string start_line;
        int status;
        std::string message;  // "" for a served request
    };
    const std::vector<Case> cases = {
        {"upper-case host", {"Host: LOCALHOST:" + p, auth, "Content-Type: Application/JSON; charset=utf-8"},
         "POST /mcp HTTP/1.1", 200, ""},
        {"numeric host", {"Host: 127.0.0.1:" + p, auth, json_type}, "POST /mcp HTTP/1.1", 200, ""},
        {"no port", {"Host: 127.0.0.1", auth, json_type}, "POST /mcp HTTP/1.1", 403,
         "Host is not this computer's loopback address."},
        {"ipv6", {"Host: [::1]:" + p, auth, json_type}, "POST /mcp HTTP/1.1", 403,
         "Host is not this computer's loopback address."},
        {"two hosts", {"Host: " + host(), "Host: " + host(), auth, json_type}, "POST /mcp HTTP/1.1",
         403, "Host is not this computer's loopback address."},
        {"origin before token", {"Host: " + host(), "Origin: null", json_type}, "POST /mcp HTTP/1.1",
         403, "Requests from web pages are refused."},
        {"query", {"Host: " + host(), auth, json_type}, "POST /mcp?x=1 HTTP/1.1", 200, ""},
        {"trailing slash", {"Host: " + host(), auth, json_type}, "POST /mcp/ HTTP/1.1", 404,
         "Not found. The MCP endpoint is /mcp."},
        {"get without token", {"Host: " + host()}, "GET /mcp HTTP/1.1", 401,
         "Missing or wrong bearer token."},
        {"get", {"Host: " + host(), auth}, "GET /mcp HTTP/1.1", 405,
         "Only POST is supported (no server stream, no sessions)."},
        {"basic", {"Host: " + host(), "Authorization: Basic " + token_, json_type},
         "POST /mcp HTTP/1.1", 401, "Missing or wrong bearer token."},
        {"two tokens", {"Host: " + host(), auth, auth, json_type}, "POST /mcp HTTP/1.1", 401,
         "Missing or wrong bearer token."},
        {"last byte", {"Host: " + host(), "Authorization: Bearer " + std::string(63, 'a') + "b", json_type},
         "POST /mcp HTTP/1.1", 401, "Missing or wrong bearer token."},
        {"lower-case scheme", {"Host: " + host(), "Authorization: bearer   " + token_ + "  ", json_type},
         "POST /mcp HTTP/1.1", 200, ""},
        {"text/json", {"Host: " + host(), auth, "Content-Type: text/json"}, "POST /mcp HTTP/1.1", 415,
         "Content-Type must be application/json."},
        {"no type", {"Host: " + host(), auth}, "POST /mcp HTTP/1.1", 415,
         "Content-Type must be application/json."},
        {"known version", {"Host: " + host(), auth, json_type, "MCP-Protocol-Version: 2025-03-26"},
         "POST /mcp HTTP/1.1", 200, ""},
        {"unknown version", {"Host: " + host(), auth, json_type, "MCP-Protocol-Version: 2025-03-27"},
         "POST /mcp HTTP/1.1", 400, "Unsupported MCP-Protocol-Version."},
    };
    for (const auto& c : cases) {
        auto head = c.head;
        head.push_back("Connection: close");
        const auto response = exchange(request(ping, head, c.start_line));
        ASSERT_TRUE(response.has_value()) << c.name;
        EXPECT_EQ(response->status, c.status) << c.name;
        EXPECT_EQ(response->header("cache-control"), "no-store") << c.name;
        EXPECT_EQ(response->header("content-type"), "application/json") << c.name;
        const auto body = HttpJson::parse(response->body);
        if (c.message.empty()) {
            EXPECT_EQ(body, (HttpJson{{"jsonrpc", "2.0"}, {"id", 1}, {"result", {{"echo", "ping"}}}}))
                << c.name;
            continue;
        }
        EXPECT_EQ(response->body, R"({"error":{"code":-32600,"message":")" + c.message +
                                      R"("},"id":null,"jsonrpc":"2.0"})")
            << c.name;
        if (c.status == 401) {
            EXPECT_EQ(response->header("www-authenticate"), "Bearer");
        }
        if (c.status == 405) {
            EXPECT_EQ(response->header("allow"), "POST");
        }
    }
}

TEST_F(HttpServiceTest, BodiesAreBudgetedParsedAndBatched) {
    start();
    struct Case {
        std::string name;
        std::string body;
        int status;
        std::string reply;  // the exact body
    };
    const std::vector<Case> cases = {
        {"empty batch", "[]", 200, R"({"error":{"code":-32600,"message":"empty batch"},"id":null,"jsonrpc":"2.0"})"},
        {"notifications", R"([{"jsonrpc":"2.0","method":"a"},{"jsonrpc":"2.0","method":"b"}])", 202, ""},
        {"mixed batch",
         R"([{"jsonrpc":"2.0","id":1,"method":"a"},{"jsonrpc":"2.0","method":"n"},{"jsonrpc":"2.0","id":2,"method":"b"}])",
         200,
         R"([{"id":1,"jsonrpc":"2.0","result":{"echo":"a"}},{"id":2,"jsonrpc":"2.0","result":{"echo":"b"}}])"},
        {"number in batch", "[1]", 200,
         R"([{"error":{"code":-32600,"message":"expected a JSON-RPC object"},"id":null,"jsonrpc":"2.0"}])"},
        {"single notification", R"({"jsonrpc":"2.0","method":"notifications/initialized"})", 202, ""},
        {"two values", "{} {}", 400,
         R"({"error":{"code":-32700,"message":"The body is not valid JSON."},"id":null,"jsonrpc":"2.0"})"},
        {"empty", "", 400,
         R"({"error":{"code":-32700,"message":"The body is not valid JSON."},"id":null,"jsonrpc":"2.0"})"},
        {"trailing space", "{\"id\":3,\"method\":\"m\"} \n", 200,
         R"({"id":3,"jsonrpc":"2.0","result":{"echo":"m"}})"},
    };
    for (const auto& c : cases) {
        const auto response = exchange(request(c.body, good_head()));
        ASSERT_TRUE(response.has_value()) << c.name;
        EXPECT_EQ(response->status, c.status) << c.name;
        EXPECT_EQ(response->body, c.reply) << c.name;
        EXPECT_EQ(response->header("cache-control"), "no-store") << c.name;
        if (c.status == 202) {
            EXPECT_FALSE(response->header("content-type").has_value());
        }
    }

    // An announced length over the budget is refused before any body is sent.
    RawHttpClient over(port_);
    std::string head = "POST /mcp HTTP/1.1\r\n";
    for (const auto& line : good_head()) head += line + "\r\n";
    over.send(head + "Content-Length: 4194305\r\n\r\n");
    const auto refused = over.read();
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->status, 413);

    // A chunked body one byte over the budget is refused after reading; exactly the budget passes.
    for (const std::size_t size : {std::size_t{4'194'305}, std::size_t{4'194'304}}) {
        std::string body = "\"" + std::string(size - 2, 'x') + "\"";
        RawHttpClient chunked(port_);
        std::string text = "POST /mcp HTTP/1.1\r\nTransfer-Encoding: chunked\r\n";
        for (const auto& line : good_head()) text += line + "\r\n";
        char size_line[32];
        std::snprintf(size_line, sizeof size_line, "%zx\r\n", body.size());
        text += std::string("\r\n") + size_line + body + "\r\n0\r\n\r\n";
        chunked.send(text);
        const auto got = chunked.read();
        ASSERT_TRUE(got.has_value()) << size;
        EXPECT_EQ(got->status, size > 4'194'304 ? 413 : 200) << size;
    }
}

TEST_F(HttpServiceTest, ASeventeenthConnectionWaitsForOneOfSixteen) {
    HttpServerLimits limits;
    limits.header_read_timeout = std::chrono::seconds(60);
    start(limits);
    std::vector<std::unique_ptr<RawHttpClient>> held;
    auto keep_alive = good_head();
    keep_alive.pop_back();  // no Connection: close
    for (int i = 0; i < 16; ++i) {
        held.push_back(std::make_unique<RawHttpClient>(port_));
        held.back()->send(request(R"({"id":1,"method":"m"})", keep_alive));
        ASSERT_TRUE(held.back()->read().has_value()) << i;  // served, and still open
    }
    RawHttpClient extra(port_);
    ASSERT_TRUE(extra.connected());
    extra.send(request(R"({"id":17,"method":"m"})", good_head()));
    EXPECT_FALSE(extra.read(std::chrono::milliseconds(300)).has_value());
    held.front().reset();
    const auto served = extra.read();
    ASSERT_TRUE(served.has_value());
    EXPECT_EQ(HttpJson::parse(served->body)["id"], 17);
}

TEST_F(HttpServiceTest, AnIdleConnectionIsClosedAfterTheHeadTimeLimit) {
    HttpServerLimits limits;
    limits.header_read_timeout = std::chrono::milliseconds(100);
    start(limits);
    RawHttpClient silent(port_);
    EXPECT_TRUE(silent.closed_by_server());

    RawHttpClient served(port_);
    auto keep_alive = good_head();
    keep_alive.pop_back();
    served.send(request(R"({"id":1,"method":"m"})", keep_alive));
    ASSERT_TRUE(served.read().has_value());
    EXPECT_FALSE(served.read().has_value());  // closed without another response
    EXPECT_TRUE(served.closed_by_server());
}

TEST_F(HttpServiceTest, StopClosesTheListenerAndItsConnections) {
    start();
    RawHttpClient open(port_);
    ASSERT_TRUE(open.connected());
    server_->stop();
    EXPECT_TRUE(open.closed_by_server());
    RawHttpClient late(port_);
    EXPECT_FALSE(late.connected());
}

TEST(HttpListenerTest, OnlyLoopbackListenersAreServed) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(fd, 4), 0);
    auto refused = start_http_server(LoopbackListener(fd), http_echo, "t", {});
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), "MCP over HTTP only listens on loopback");

    auto first = bind_loopback(0);
    ASSERT_TRUE(first.has_value());
    const auto port = first->port();
    EXPECT_NE(port, 0);
    auto again = bind_loopback(port);
    ASSERT_FALSE(again.has_value());  // in use
    EXPECT_FALSE(again.error().empty());
}

}  // namespace
}  // namespace vorlaquin::mcp
