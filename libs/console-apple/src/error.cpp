#include "vorlaquin/console-apple/error.hpp"

namespace vorlaquin::console_apple {

namespace {

// Why a version in Apple's pipeline keeps a new one from being made, by its state.
std::string version_busy_reason(const std::string& version, const std::string& state) {
    if (state == "IN_REVIEW") {
        return "version " + version +
               " is in review. Wait until the review ends, or remove it from review in App Store "
               "Connect (the version becomes editable and the next publish writes into it)";
    }
    if (state == "READY_FOR_REVIEW" || state == "WAITING_FOR_REVIEW" ||
        state == "WAITING_FOR_EXPORT_COMPLIANCE") {
        return "version " + version +
               " is waiting for review. Remove it from review in App Store Connect (the version "
               "becomes editable and the next publish writes into it), or wait until it is "
               "approved and released";
    }
    if (state == "PENDING_DEVELOPER_RELEASE") {
        return "version " + version +
               " is approved and waiting for you to release it. Release it in App Store Connect, "
               "then publish again";
    }
    return "version " + version + " is being released. Wait until it is live, then publish again";
}

}  // namespace

AscError AscError::of(Kind kind, std::string text) {
    AscError e;
    e.kind = kind;
    e.text = std::move(text);
    return e;
}

AscError AscError::denied(std::string message, std::string hint) {
    AscError e = of(Kind::Denied, std::move(message));
    e.hint = hint.empty() ? std::string(kDefaultDeniedHint) : std::move(hint);
    return e;
}

AscError AscError::rate_limited(std::optional<std::uint64_t> retry_after_s) {
    AscError e = of(Kind::RateLimited);
    e.retry_after_s = retry_after_s;
    return e;
}

AscError AscError::api(std::string message, std::uint16_t status) {
    AscError e = of(Kind::Api, std::move(message));
    e.status = status;
    return e;
}

AscError AscError::pagination_exceeded(std::uint64_t page_limit) {
    AscError e = of(Kind::PaginationExceeded);
    e.page_limit = page_limit;
    return e;
}

AscError AscError::version_busy(std::string version_string, std::string state) {
    AscError e = of(Kind::VersionBusy, std::move(version_string));
    e.state = std::move(state);
    return e;
}

namespace {

std::string display_kind(const AscError& e) {
    using K = AscError::Kind;
    switch (e.kind) {
        case K::InvalidCredentials:
            return "invalid App Store Connect credentials: " + e.text;
        case K::KeyRejected:
            return "App Store Connect rejected the API key (401). Check issuer ID, key ID and that "
                   "the key is not revoked.";
        case K::Denied:
            return "App Store Connect denied access (403): " + e.text + ". " + e.hint;
        case K::NotFound:
            return "App Store Connect resource not found: " + e.text;
        case K::RateLimited:
            if (!e.retry_after_s) return "App Store Connect rate limit hit; retry later";
            return "App Store Connect rate limit hit; retry after " +
                   std::to_string(*e.retry_after_s) + "s";
        case K::Api:
            return "App Store Connect API error " + std::to_string(e.status) + ": " + e.text;
        case K::NameTaken:
            return "App Store Connect: another app already uses this name (" + e.text + ")";
        case K::RefusedHost:
            return "refusing to send credentials to host '" + e.text + "'";
        case K::PaginationExceeded:
            return "pagination exceeded " + std::to_string(e.page_limit) + " pages";
        case K::VersionBusy:
            return "App Store Connect cannot take a new version while " +
                   version_busy_reason(e.text, e.state) + ".";
        case K::InvalidInput:
            return "invalid input: " + e.text;
        case K::Network:
            return "network error: " + e.text;
        case K::UnexpectedResponse:
            return "unexpected App Store Connect response: " + e.text;
        case K::Token:
            return "failed to sign token: " + e.text;
    }
    return e.text;
}

}  // namespace

std::string display_asc_error(const AscError& e) {
    return display_kind(e) + e.note;
}

}  // namespace vorlaquin::console_apple
