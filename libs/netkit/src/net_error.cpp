#include "vorlaquin/netkit/net_error.hpp"

namespace vorlaquin::netkit {

NetError NetError::blocked(std::uint16_t status, Duration pause) {
    return NetError{Kind::Blocked, status, pause, {}};
}
NetError NetError::http_status(std::uint16_t status, std::string url) {
    return NetError{Kind::Status, status, {}, std::move(url)};
}
NetError NetError::timeout(std::string message) {
    return NetError{Kind::Timeout, 0, {}, std::move(message)};
}
NetError NetError::transport(std::string message) {
    return NetError{Kind::Transport, 0, {}, std::move(message)};
}
NetError NetError::invalid_request(std::string message) {
    return NetError{Kind::InvalidRequest, 0, {}, std::move(message)};
}
NetError NetError::config(std::string message) {
    return NetError{Kind::Config, 0, {}, std::move(message)};
}

std::string display_net_error(const NetError& e) {
    switch (e.kind) {
        case NetError::Kind::Blocked: {
            auto secs = std::chrono::duration_cast<std::chrono::seconds>(e.pause).count();
            return "blocked by remote (HTTP " + std::to_string(e.status) + "); pause for " +
                   std::to_string(secs) + "s";
        }
        case NetError::Kind::Status:
            return "HTTP " + std::to_string(e.status) + " from " + e.text;
        case NetError::Kind::Timeout:
            return "request timed out: " + e.text;
        case NetError::Kind::Transport:
            return "transport error: " + e.text;
        case NetError::Kind::InvalidRequest:
            return "invalid request: " + e.text;
        case NetError::Kind::Config:
            return "http client configuration error: " + e.text;
    }
    return {};
}

std::string display_signing_error(const SigningError& e) {
    switch (e.kind) {
        case SigningError::Kind::InvalidKey:
            return "not a valid P-256 private key (expected EC PRIVATE KEY or PRIVATE KEY PEM)";
        case SigningError::Kind::Sign:
            return "failed to sign token: " + e.message;
    }
    return {};
}

}  // namespace vorlaquin::netkit
