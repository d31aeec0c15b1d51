// A scripted HTTP/1.1 server on 127.0.0.1 for tests of the outside-service clients.
//
// The server listens on a random free port from construction to destruction and answers each
// request from the script of its route (method + path, the query left out): queued answers are
// used once each, in order; when a route's queue is empty its default answer (if any) is used;
// anything else gets 404 with the body "no scripted answer". An answer can carry a FakeFault: late,
// trickled, cut short, compressed (well or badly) or never written. Every request is recorded, in
// arrival order, with its method, full target (path and query), headers and body.
//
// All members may be called from any thread while the server runs; connections are kept alive,
// so pooled clients are served as a real server would serve them.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorlaquin::testkit {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// Ways an answer can go wrong on purpose, for tests of time-outs, truncation and decoding. The
// default is a well-behaved answer.
struct FakeFault {
    enum class Cut {
        None,
        Plain,    // Content-Length says the whole body; half of it is sent, then the connection
                  // closes
        Chunked,  // chunked; the first half's chunks are sent without the last chunk, then closes
    };
    std::chrono::milliseconds delay{0};    // waited before anything of the answer is written
    std::chrono::milliseconds trickle{0};  // with > 0: the body goes out in pieces this far apart
    std::size_t trickle_bytes = 1;         // the size of each trickled piece
    Cut cut = Cut::None;
    bool gzip = false;      // the body is sent gzip-compressed, with Content-Encoding: gzip
    bool bad_gzip = false;  // Content-Encoding: gzip on a body that is not gzip data
    bool close_without_answer = false;  // the request is read, then the connection is closed
};

struct FakeResponse {
    unsigned status = 200;
    HeaderList headers;
    std::string body;
    FakeFault fault{};
};

// Shorthands for the common answers.
FakeResponse fake_text(unsigned status, std::string body, std::string content_type = "text/plain");
FakeResponse fake_json(std::string body, unsigned status = 200);
// `data` as one gzip member (stored blocks), for answers a test compresses itself.
std::string fake_gzip(std::string_view data);

struct RecordedRequest {
    std::string method;  // "GET", "POST", ...
    std::string target;  // path and query as sent, e.g. "/lookup?id=1&country=us"
    HeaderList headers;  // in the order received, names as sent
    std::string body;

    // The target without its query.
    std::string path() const;
    // The query part after '?', empty when none.
    std::string query() const;
    // The first value of a header (names compared without ASCII case), or nullopt.
    std::optional<std::string> header(std::string_view name) const;
    // Every value of a header, in order.
    std::vector<std::string> header_values(std::string_view name) const;
};

class FakeHttpServer {
  public:
    FakeHttpServer();
    // Stops accepting, closes every connection and joins the server thread.
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    std::uint16_t port() const;
    // "http://127.0.0.1:<port>", no trailing slash.
    std::string base_url() const;

    // Appends an answer to the queue of (method, path).
    void enqueue(std::string_view method, std::string_view path, FakeResponse response);
    // The answer of (method, path) once its queue is empty.
    void set_default(std::string_view method, std::string_view path, FakeResponse response);

    // Holds back the answers of (method, path): requests are recorded on arrival but answered only
    // once `release` is called, so a test can start a second caller while the first one waits.
    void hold(std::string_view method, std::string_view path);
    // Answers every held request of (method, path), in arrival order, and stops holding.
    void release(std::string_view method, std::string_view path);

    // Waits until at least `count` requests have arrived (true) or `timeout` passed (false).
    bool wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const;

    std::vector<RecordedRequest> requests() const;
    std::size_t request_count() const;
    // Requests whose path (query left out) equals `path`.
    std::vector<RecordedRequest> requests_to(std::string_view path) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vorlaquin::testkit
