// The one shared HTTP client of the program (libcurl underneath), its configuration and the
// request/response records every outside-service client sends with.
//
// Start-up calls default_client_config (environment: VORLAQUIN_PROXY, VORLAQUIN_USER_AGENT), may
// replace the proxy, then build_http_client once, and hands clones of the HttpClient to the store,
// console, popularity and AI clients. Clones share the connection pool, the in-memory cookie jar,
// the Limiter and the Clock. Every member and function here is safe to call from any thread.
//
// Sends are blocking calls meant for the engine's worker threads; waits go through the client's
// Clock, so tests that inject a ManualClock never sleep.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/base/result.hpp"
#include "vorlaquin/netkit/net_error.hpp"

namespace vorlaquin::netkit {

class Limiter;

using HeaderList = std::vector<std::pair<std::string, std::string>>;

inline constexpr std::string_view kBuiltInUserAgent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
    "Version/17.5 Safari/605.1.15";

struct ProxySetting {
    enum class Mode {
        System,  // the environment's proxies (http_proxy, https_proxy, all_proxy, no_proxy)
        Off,     // no proxy, whatever the environment says
        Url,     // `url` for every request
    };
    Mode mode = Mode::System;
    std::string url;

    static ProxySetting system() { return {Mode::System, {}}; }
    static ProxySetting off() { return {Mode::Off, {}}; }
    static ProxySetting address(std::string url) { return {Mode::Url, std::move(url)}; }
    friend bool operator==(const ProxySetting&, const ProxySetting&) = default;
};

struct HttpClientConfig {
    // Empty: no User-Agent header is sent.
    std::string user_agent{kBuiltInUserAgent};
    HeaderList default_headers;  // later pairs replace earlier ones of the same name
    ProxySetting proxy;
    Duration request_timeout{20'000};         // connect time-out and whole-request time-out
    std::uint32_t max_redirects = 10;         // 0: a redirect is answered as it is, never followed
    std::optional<Duration> connect_timeout;  // a shorter connect time-out; else request_timeout
    Duration escalation_window{10'000};
    double max_slowdown = 4.0;
    std::uint32_t recovery_successes = 300;
    bool fast = false;
    Duration retry_base_delay{1'000};
    Duration retry_max_delay{30'000};
    std::uint32_t max_retries = 3;
};

// Trimmed and compared without ASCII case: "" and "system" give System; "none", "off" and
// "direct" give Off; anything else is an address, kept as written (after trimming).
ProxySetting parse_proxy_setting(std::string_view text);

// The defaults, with VORLAQUIN_PROXY and VORLAQUIN_USER_AGENT applied when set and usable.
HttpClientConfig default_client_config();

// The shared handle. Cheap to copy; copies share everything.
class HttpClient {
  public:
    Duration retry_base_delay() const;
    Duration retry_max_delay() const;
    std::uint32_t max_retries() const;
    Limiter& limiter() const;
    Clock& clock() const;
    const std::shared_ptr<Clock>& shared_clock() const;

    struct State;  // defined in client.cpp
    const State& state() const { return *state_; }

  private:
    explicit HttpClient(std::shared_ptr<const State> state) : state_(std::move(state)) {}
    friend Result<HttpClient, NetError> build_http_client(HttpClientConfig config,
                                                          std::shared_ptr<Clock> clock);
    std::shared_ptr<const State> state_;
};

// Builds the client. `clock` defaults to the system clock; tests pass a ManualClock. The only
// failure is NetError::Kind::Config ("http client configuration error: ...").
Result<HttpClient, NetError> build_http_client(HttpClientConfig config,
                                               std::shared_ptr<Clock> clock = nullptr);

enum class HttpMethod { Get, Post, Put, Patch, Delete };

// One request, owned by its caller; the sends only read it, so a spec can be sent again.
struct RequestSpec {
    std::string url;                                         // absolute; may already carry a query
    std::vector<std::pair<std::string, std::string>> query;  // appended form-urlencoded, in order
    HeaderList headers;               // sent in order; a name given twice is sent twice
    std::optional<std::string> body;  // sent unchanged; no content type is added
    HttpMethod method = HttpMethod::Get;
    // The most response body bytes (after content decoding) kept: the transfer stops as soon as
    // the body would pass it, and the response comes back with `body_too_large` set and no body.
    std::optional<std::size_t> max_body_bytes;

    RequestSpec() = default;
    explicit RequestSpec(std::string url) : url(std::move(url)) {}
};

// A copy of `spec` with (key, value) appended to its query.
RequestSpec with_query_param(RequestSpec spec, std::string_view key, std::string_view value);
// A copy of `spec` with the header (name, value) sent after the ones it has.
RequestSpec with_header(RequestSpec spec, std::string_view name, std::string_view value);

struct HttpResponse {
    std::string url;                      // the final URL, after redirects
    std::string body;                     // empty for 403, 429 and 503 from send_once
    std::optional<Duration> retry_after;  // the Retry-After header in seconds, when usable
    std::uint16_t status = 0;
    HeaderList headers;  // of the final response, names as the server wrote them
    // The body passed the request's `max_body_bytes`; `body` is then empty.
    bool body_too_large = false;
};

// The URL the spec addresses, query pairs appended ("&" after an existing query; no "?" when the
// query stays empty). InvalidRequest when the URL does not parse.
Result<std::string, NetError> request_url(const RequestSpec& spec);

// One attempt, any status. For 403, 429 and 503 the body is dropped.
Result<HttpResponse, NetError> send_once(const HttpClient& client, const RequestSpec& spec);

// One attempt, any status, the body always kept: the raw response the API clients read with
// read_json_response.
Result<HttpResponse, NetError> send_raw(const HttpClient& client, const RequestSpec& spec);

// Waits for the host key's Limiter slot, sends, tells the Limiter the outcome and retries
// time-outs, transport failures and 5xx statuses up to max_retries times after retry_base_delay *
// n^2 (capped at retry_max_delay). Gives a 2xx response, or: Blocked for 403/429 (never retried),
// Status for other statuses, or the last Timeout/Transport/InvalidRequest.
Result<HttpResponse, NetError> send_with_retries(const HttpClient& client,
                                                 std::string_view host_key,
                                                 const RequestSpec& spec);

}  // namespace vorlaquin::netkit
