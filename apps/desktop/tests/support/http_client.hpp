// A blocking HTTP/1.1 client for the UI host's tests: one request per connection, and an event
// stream reader that waits for a text with a deadline.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorlaquin::desktop::testing {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct HttpReply {
    unsigned status = 0;
    Headers headers;  // names in lower case
    std::string body;
    std::optional<std::string> header(std::string_view name) const;
};

// Sends one request to 127.0.0.1:`port`. `Host` is "127.0.0.1:<port>" unless `headers` names
// one. A status of 0 means the exchange failed.
HttpReply http_request(std::uint16_t port, std::string_view method, std::string_view target,
                       const Headers& headers = {}, std::string body = {});

// GET /events, kept open.
class EventStream {
  public:
    EventStream(std::uint16_t port, const Headers& headers);
    ~EventStream();
    unsigned status() const { return status_; }
    // Reads until everything received so far holds `text` (true) or `timeout` passes (false).
    bool wait_for(std::string_view text, std::chrono::milliseconds timeout);
    const std::string& received() const { return received_; }

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    unsigned status_ = 0;
    std::string received_;
};

}  // namespace vorlaquin::desktop::testing
