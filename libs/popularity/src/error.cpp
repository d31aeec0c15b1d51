#include "vorlaquin/popularity/error.hpp"

#include <utility>

namespace vorlaquin::popularity {

namespace {

using Kind = PopularityError::Kind;

PopularityError with_message(Kind kind, std::string message) {
    PopularityError error;
    error.kind = kind;
    error.message = std::move(message);
    return error;
}

// A duration's debug form in its largest whole unit: "2s", "1.5s", "250ms"; zero is "0ns".
std::string debug_duration(netkit::Duration wait) {
    const auto ms = wait.count();
    if (ms <= 0) return "0ns";
    if (ms < 1000) return std::to_string(ms) + "ms";
    std::string text = std::to_string(ms / 1000);
    if (auto frac = ms % 1000; frac != 0) {
        std::string digits = std::to_string(frac);
        digits.insert(0, 3 - digits.size(), '0');
        while (digits.back() == '0') digits.pop_back();
        text += "." + digits;
    }
    return text + "s";
}

}  // namespace

PopularityError PopularityError::not_configured(std::string message) {
    return with_message(Kind::NotConfigured, std::move(message));
}
PopularityError PopularityError::auth_failed(std::string message) {
    return with_message(Kind::AuthFailed, std::move(message));
}
PopularityError PopularityError::forbidden(std::string message) {
    return with_message(Kind::Forbidden, std::move(message));
}
PopularityError PopularityError::rate_limited(std::optional<netkit::Duration> wait) {
    PopularityError error;
    error.kind = Kind::RateLimited;
    error.retry_after = wait;
    return error;
}
PopularityError PopularityError::upstream(std::uint16_t status, std::string body) {
    PopularityError error = with_message(Kind::Upstream, std::move(body));
    error.status = status;
    return error;
}
PopularityError PopularityError::network(std::string message) {
    return with_message(Kind::Network, std::move(message));
}
PopularityError PopularityError::unexpected_response(std::string message) {
    return with_message(Kind::UnexpectedResponse, std::move(message));
}
PopularityError PopularityError::invalid_input(std::string message) {
    return with_message(Kind::InvalidInput, std::move(message));
}
PopularityError PopularityError::unsupported(std::string message) {
    return with_message(Kind::Unsupported, std::move(message));
}

std::string display_popularity_error(const PopularityError& e) {
    switch (e.kind) {
        case Kind::NotConfigured:
            return "not configured: " + e.message;
        case Kind::AuthFailed:
            return "authentication failed: " + e.message;
        case Kind::Forbidden:
            return "forbidden: " + e.message;
        case Kind::RateLimited:
            return "rate limited (retry after " +
                   (e.retry_after ? "Some(" + debug_duration(*e.retry_after) + ")"
                                  : std::string("None")) +
                   ")";
        case Kind::Upstream:
            return "upstream error " + std::to_string(e.status) + ": " + e.message;
        case Kind::Network:
            return "network error: " + e.message;
        case Kind::UnexpectedResponse:
            return "unexpected response: " + e.message;
        case Kind::InvalidInput:
            return "invalid input: " + e.message;
        case Kind::Unsupported:
            return "unsupported: " + e.message;
    }
    return {};
}

std::string popularity_error_message(const PopularityError& e) {
    switch (e.kind) {
        case Kind::AuthFailed:
        case Kind::Forbidden:
        case Kind::InvalidInput:
            return e.message;
        default:
            return display_popularity_error(e);
    }
}

PopularityError popularity_send_error(const netkit::NetError& error) {
    using NetKind = netkit::NetError::Kind;
    if (error.kind == NetKind::Blocked) {
        return PopularityError::rate_limited(error.pause.count() > 0 ? std::optional(error.pause)
                                                                     : std::nullopt);
    }
    if (error.kind == NetKind::Timeout) return PopularityError::network("timeout");
    if (error.kind == NetKind::Transport) {
        if (error.cause == netkit::NetError::Cause::Connect) {
            return PopularityError::network("connection failed");
        }
        if (error.cause == netkit::NetError::Cause::Decode) {
            return PopularityError::network("decode failed");
        }
    }
    return PopularityError::network("request failed");
}

}  // namespace vorlaquin::popularity
