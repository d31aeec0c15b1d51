// The errors of the HTTP client kit: NetError for every send, SigningError for ES256 keys and
// tokens. Plain values; their display texts are written once, here and in net_error.cpp.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace vorlaquin::netkit {

// Every duration of the kit (delays, pauses, intervals) is held at millisecond precision, the
// precision of the injectable Clock.
using Duration = std::chrono::milliseconds;

struct NetError {
    enum class Kind {
        Blocked,         // the remote throttled or refused: pause for `pause` before asking again
        Status,          // an unwanted HTTP status; `text` is the final URL
        Timeout,         // `text` is the HTTP client's description
        Transport,       // connection, TLS, redirect or body failure
        InvalidRequest,  // the URL or a header could not be used
        Config,          // building the HTTP client failed
    };

    // What a Transport failure was about, for callers that report only its class.
    enum class Cause {
        Other,
        Connect,  // resolving, connecting or the TLS handshake
        Decode,   // decoding the response body
    };

    Kind kind = Kind::Transport;
    std::uint16_t status = 0;  // Blocked and Status
    Duration pause{};          // Blocked
    std::string text;          // Status: the URL; the other kinds but Blocked: the message
    Cause cause = Cause::Other;

    static NetError blocked(std::uint16_t status, Duration pause);
    static NetError http_status(std::uint16_t status, std::string url);
    static NetError timeout(std::string message);
    static NetError transport(std::string message);
    static NetError invalid_request(std::string message);
    static NetError config(std::string message);

    bool is(Kind k) const { return kind == k; }
    friend bool operator==(const NetError&, const NetError&) = default;
};

// "blocked by remote (HTTP 429); pause for 300s", "HTTP 503 from https://...", ...
std::string display_net_error(const NetError& error);

struct SigningError {
    enum class Kind { InvalidKey, Sign };
    Kind kind = Kind::InvalidKey;
    std::string message;  // Sign only

    static SigningError invalid_key() { return {Kind::InvalidKey, {}}; }
    static SigningError sign(std::string message) { return {Kind::Sign, std::move(message)}; }
    friend bool operator==(const SigningError&, const SigningError&) = default;
};

std::string display_signing_error(const SigningError& error);

}  // namespace vorlaquin::netkit
