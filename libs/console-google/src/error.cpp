#include "vorlaquin/console-google/error.hpp"

namespace vorlaquin::console_google {

std::string display_play_error(const PlayError& e) {
    using K = PlayError::Kind;
    switch (e.kind) {
        case K::InvalidServiceAccount:
            return "invalid service account credentials: " + e.detail;
        case K::SignInFailed:
            return "Google sign-in failed: " + e.detail;
        case K::TokenRejected:
            return "Google Play rejected the access token (401)";
        case K::AccessDenied:
            return "Google Play denied access (403): " + e.detail + ". " + e.hint;
        case K::NotFound:
            return "Google Play resource not found: " + e.detail;
        case K::RateLimit:
            return "Google Play rate limit hit; retry after " + std::to_string(e.retry_after_s) +
                   "s";
        case K::Api:
            return "Google Play API error " + std::to_string(e.status) + ": " + e.detail;
        case K::RefusedHost:
            return "refusing to send credentials to host '" + e.detail + "'";
        case K::InvalidInput:
            return "invalid input: " + e.detail;
        case K::EditFailed:
            return "edit failed (" + e.hint + "): " + e.detail;
        case K::Network:
            return "network error: " + e.detail;
        case K::UnexpectedResponse:
            return "unexpected Google Play response: " + e.detail;
        case K::SignAssertion:
            return "failed to sign assertion: " + e.detail;
    }
    return e.detail;
}

}  // namespace vorlaquin::console_google
