// MCP over HTTP: 10,000 `ping` POSTs per iteration over 16 keep-alive loopback connections, each
// answered by the request service (admission, body, hand-off) with an in-process handler. Under
// VQ_BENCH_SMOKE the pings are 160.
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "vorlaquin/mcp/http_server.hpp"

namespace {

constexpr int kHttpBenchConnections = 16;

int http_bench_pings() { return std::getenv("VQ_BENCH_SMOKE") ? 160 : 10'000; }

// One keep-alive connection that sends a request and reads its Content-Length framed answer.
class HttpBenchConnection {
  public:
    HttpBenchConnection(std::uint16_t port, const std::string& request) : request_(request) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            throw std::runtime_error("connect failed");
        }
    }
    ~HttpBenchConnection() { ::close(fd_); }

    bool round_trip() {
        if (::send(fd_, request_.data(), request_.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(request_.size())) {
            return false;
        }
        for (;;) {
            const auto end = pending_.find("\r\n\r\n");
            if (end != std::string::npos) {
                std::string head = pending_.substr(0, end);
                for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                const auto at = head.find("content-length: ");
                const std::size_t length =
                    at != std::string::npos ? std::stoul(head.substr(at + 16)) : std::size_t{0};
                if (pending_.size() >= end + 4 + length) {
                    const bool ok = pending_.compare(9, 3, "200") == 0;
                    pending_.erase(0, end + 4 + length);
                    return ok;
                }
            }
            char buffer[4096];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            pending_.append(buffer, static_cast<std::size_t>(n));
        }
    }

  private:
    int fd_ = -1;
    std::string request_;
    std::string pending_;
};

void BM_McpHttpPing(benchmark::State& state) {
    const std::string token(64, 'a');
    auto listener = vorlaquin::mcp::bind_loopback(0);
    if (!listener) throw std::runtime_error(listener.error());
    auto handler = [](const nlohmann::json& message) -> std::optional<nlohmann::json> {
        return nlohmann::json{{"jsonrpc", "2.0"}, {"id", message["id"]}, {"result", nlohmann::json::object()}};
    };
    auto server = vorlaquin::mcp::start_http_server(std::move(*listener), handler, token, {});
    if (!server) throw std::runtime_error(server.error());
    const std::uint16_t port = (*server)->port();
    const std::string body = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
    const std::string request = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                "\r\nAuthorization: Bearer " + token +
                                "\r\nContent-Type: application/json\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body;
    std::vector<std::unique_ptr<HttpBenchConnection>> connections;
    for (int i = 0; i < kHttpBenchConnections; ++i) {
        connections.push_back(std::make_unique<HttpBenchConnection>(port, request));
    }
    const int per_connection = http_bench_pings() / kHttpBenchConnections;
    for (auto _ : state) {
        std::vector<std::thread> senders;
        std::atomic<bool> failed{false};
        for (auto& connection : connections) {
            senders.emplace_back([&, c = connection.get()] {
                for (int i = 0; i < per_connection; ++i) {
                    if (!c->round_trip()) failed = true;
                }
            });
        }
        for (auto& sender : senders) sender.join();
        if (failed) {
            state.SkipWithError("a ping failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * per_connection * kHttpBenchConnections);
}
BENCHMARK(BM_McpHttpPing)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
