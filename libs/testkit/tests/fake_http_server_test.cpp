#include "vorlaquin/testkit/fake_http_server.hpp"

#include <future>

#include <gtest/gtest.h>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace vorlaquin::testkit {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
using tcp = boost::asio::ip::tcp;

// A minimal keep-alive client: several requests over one connection.
class Client {
  public:
    explicit Client(std::uint16_t port) : stream_(io_) {
        stream_.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
    }
    http::response<http::string_body> send(http::verb verb, std::string target,
                                           std::string body = {}) {
        http::request<http::string_body> req{verb, target, 11};
        req.set(http::field::host, "127.0.0.1");
        req.insert("X-Twice", "a");
        req.insert("X-Twice", "b");
        req.body() = std::move(body);
        req.prepare_payload();
        http::write(stream_, req);
        http::response<http::string_body> res;
        http::read(stream_, buffer_, res);
        return res;
    }

  private:
    boost::asio::io_context io_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
};

TEST(FakeHttpServer, AnswersQueueThenDefaultThen404AndRecordsRequests) {
    FakeHttpServer server;
    EXPECT_EQ(server.base_url(), "http://127.0.0.1:" + std::to_string(server.port()));
    server.enqueue("GET", "/a", FakeResponse{503, {{"Retry-After", "7"}}, ""});
    server.enqueue("GET", "/a", fake_json(R"({"ok":1})"));
    server.set_default("GET", "/a", fake_text(200, "later"));

    Client client(server.port());
    auto r1 = client.send(http::verb::get, "/a?x=1&y=2");
    EXPECT_EQ(r1.result_int(), 503);
    EXPECT_EQ(r1["Retry-After"], "7");
    auto r2 = client.send(http::verb::get, "/a");
    EXPECT_EQ(r2.body(), R"({"ok":1})");
    EXPECT_EQ(r2["Content-Type"], "application/json");
    EXPECT_EQ(client.send(http::verb::get, "/a").body(), "later");
    EXPECT_EQ(client.send(http::verb::get, "/a").body(), "later");
    auto missing = client.send(http::verb::post, "/a", "payload");
    EXPECT_EQ(missing.result_int(), 404);
    EXPECT_EQ(missing.body(), "no scripted answer");

    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].target, "/a?x=1&y=2");
    EXPECT_EQ(seen[0].path(), "/a");
    EXPECT_EQ(seen[0].query(), "x=1&y=2");
    EXPECT_EQ(seen[0].header("x-twice"), "a");
    EXPECT_EQ(seen[0].header_values("X-TWICE"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(seen[4].method, "POST");
    EXPECT_EQ(seen[4].body, "payload");
    EXPECT_EQ(server.requests_to("/a").size(), 5u);
    EXPECT_EQ(server.requests_to("/b").size(), 0u);
}

TEST(FakeHttpServer, HeldRouteAnswersOnlyAfterReleaseWhileOthersAreServed) {
    FakeHttpServer server;
    server.enqueue("POST", "/slow", fake_json(R"({"n":1})"));
    server.set_default("GET", "/fast", fake_text(200, "fast"));
    server.hold("POST", "/slow");
    auto slow = std::async(std::launch::async, [&] {
        Client c(server.port());
        return c.send(http::verb::post, "/slow", "x").body();
    });
    ASSERT_TRUE(server.wait_for_requests(1, std::chrono::seconds(5)));
    Client other(server.port());
    EXPECT_EQ(other.send(http::verb::get, "/fast").body(), "fast");
    EXPECT_EQ(slow.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    server.release("POST", "/slow");
    EXPECT_EQ(slow.get(), R"({"n":1})");
    EXPECT_FALSE(server.wait_for_requests(3, std::chrono::milliseconds(1)));
}

TEST(FakeHttpServer, ShutsDownWithOpenConnections) {
    auto server = std::make_unique<FakeHttpServer>();
    Client client(server->port());
    EXPECT_EQ(client.send(http::verb::get, "/").result_int(), 404);
    server.reset();  // must not hang on the idle keep-alive connection
    SUCCEED();
}

}  // namespace
}  // namespace vorlaquin::testkit
