// PopularityError: the one failure value of every popularity source, of the credential readers and
// of the Google sign-in. A closed set of nine kinds whose order is their index (callers classify
// errors by it); each owns its texts and is moved to the caller.
//
// No credential value ever goes into one of these texts: upstream bodies are passed through
// `mask_secrets` and `clip_text` (text.hpp) before they are stored here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "vorlaquin/netkit/net_error.hpp"

namespace vorlaquin::popularity {

struct PopularityError {
    enum class Kind : std::uint8_t {
        NotConfigured,       // "not configured: {}"
        AuthFailed,          // "authentication failed: {}"
        Forbidden,           // "forbidden: {}"
        RateLimited,         // "rate limited (retry after {})", the optional wait
        Upstream,            // "upstream error {status}: {body}"
        Network,             // "network error: {}"
        UnexpectedResponse,  // "unexpected response: {}"
        InvalidInput,        // "invalid input: {}"
        Unsupported,         // "unsupported: {}"
    };

    Kind kind = Kind::Network;
    std::string message;                          // the body for Upstream; empty for RateLimited
    std::uint16_t status = 0;                     // Upstream
    std::optional<netkit::Duration> retry_after;  // RateLimited

    static PopularityError not_configured(std::string message);
    static PopularityError auth_failed(std::string message);
    static PopularityError forbidden(std::string message);
    static PopularityError rate_limited(std::optional<netkit::Duration> wait);
    static PopularityError upstream(std::uint16_t status, std::string body);
    static PopularityError network(std::string message);
    static PopularityError unexpected_response(std::string message);
    static PopularityError invalid_input(std::string message);
    static PopularityError unsupported(std::string message);

    bool is(Kind k) const { return kind == k; }
    friend bool operator==(const PopularityError&, const PopularityError&) = default;
};

// The display text of the table above. The wait of RateLimited is written in its debug form:
// "None", or "Some(2s)", "Some(1.5s)", "Some(250ms)".
std::string display_popularity_error(const PopularityError& error);

// The text shown to the user: the bare message for AuthFailed, Forbidden and InvalidInput, the
// display text for every other kind.
std::string popularity_error_message(const PopularityError& error);

// A send failure of the HTTP kit: Blocked becomes RateLimited (its pause, when there is one);
// everything else becomes Network with "timeout", "connection failed", "decode failed" or
// "request failed". The kit's own text is dropped.
PopularityError popularity_send_error(const netkit::NetError& error);

}  // namespace vorlaquin::popularity
