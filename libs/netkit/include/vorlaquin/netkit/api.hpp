// Helpers of the JSON API clients (developer consoles, advertising, AI providers): reading a raw
// response as JSON with one failure model, resending once after 401 with fresh credentials, and
// the checks that decide whether credentials may go to a URL. All free of shared state.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/result.hpp"
#include "vorlaquin/netkit/client.hpp"

namespace vorlaquin::netkit {

struct ApiFailure {
    enum class Kind {
        Http,       // a status outside 200-299: status, body, retry_after_secs
        Transport,  // the body could not be read: message
        Decode,     // the body is not one JSON document: message (with its position)
    };
    Kind kind = Kind::Decode;
    std::uint16_t status = 0;
    std::string body;
    std::optional<std::uint64_t> retry_after_secs;  // Retry-After raised to a whole second
    std::string message;
};

// A 2xx body as JSON (a blank body is null); any other status as ApiFailure::Http. Invalid UTF-8
// in the body is replaced by U+FFFD before parsing. Takes a response from send_raw (the body is
// already read there, so a body read failure arrives as that send's NetError instead).
Result<nlohmann::json, ApiFailure> read_json_response(const HttpResponse& response);

namespace detail {
void log_refresh_retry();
}

// Runs `send`; when it answers 401, runs `refresh` and `send` once more and gives that outcome as
// it is (a second 401 included). A failed send is returned without refreshing.
template <class E>
Result<HttpResponse, E> send_with_refresh(const std::function<Result<HttpResponse, E>()>& send,
                                          const std::function<void()>& refresh) {
    auto first = send();
    if (!first || first->status != 401) return first;
    detail::log_refresh_retry();
    refresh();
    return send();
}

// Same scheme, host and port (default ports filled in). URLs with an opaque origin (file:, data:,
// unparsable) equal nothing, not even themselves.
bool same_origin(std::string_view a, std::string_view b);

// Whether credentials for `expected_host` may be attached to `url`: the URL's host equals it
// (ASCII case ignored) over https. A loopback URL (localhost, 127.0.0.0/8, [::1]) on any scheme is
// accepted only when `expected_host` is itself loopback, i.e. when the client was configured
// against a local server; otherwise a link that points at a local port never receives tokens.
bool is_credential_host(std::string_view url, std::string_view expected_host);

// localhost, an IPv4 address 127.x.x.x, or ::1 (brackets allowed).
bool is_loopback_host(std::string_view host);

// The URL's host ("[::1]" form for IPv6), or "" when it has none.
std::string url_host(std::string_view url);

}  // namespace vorlaquin::netkit
