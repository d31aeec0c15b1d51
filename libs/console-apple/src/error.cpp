#include "vorlaquin/console-apple/error.hpp"

namespace vorlaquin::console_apple {

std::string display_asc_error(const AscError& e) {
    using K = AscError::Kind;
    switch (e.kind) {
        case K::InvalidCredentials:
            return "invalid App Store Connect credentials: " + e.detail;
        case K::ApiKeyRejected:
            return "App Store Connect rejected the API key (401). Check issuer ID, key ID and that "
                   "the key is not revoked.";
        case K::AccessDenied:
            return "App Store Connect denied access (403): " + e.detail + ". " + e.hint;
        case K::NotFound:
            return "App Store Connect resource not found: " + e.detail;
        case K::RateLimit:
            return "App Store Connect rate limit hit; retry after " +
                   std::to_string(e.retry_after_s) + "s";
        case K::ApiStatus:
            return "App Store Connect API error " + std::to_string(e.status) + ": " + e.detail;
        case K::NameTaken:
            return "the app name is already used by another app: " + e.detail;
        case K::RefusedHost:
            return "refusing to send credentials to host '" + e.detail + "'";
        case K::PaginationExceeded:
            return "App Store Connect listing has too many pages: " + e.detail;
        case K::VersionStateBlocks:
            return "the app version's state does not allow a new version: " + e.detail;
        case K::InvalidInput:
            return "invalid input: " + e.detail;
        case K::Network:
            return "network error: " + e.detail;
        case K::UnexpectedResponse:
            return "unexpected App Store Connect response: " + e.detail;
        case K::SignToken:
            return "failed to sign token: " + e.detail;
    }
    return e.detail;
}

}  // namespace vorlaquin::console_apple
