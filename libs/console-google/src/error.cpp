#include "vorlaquin/console-google/error.hpp"

#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/netkit/json_read.hpp"
#include "vorlaquin/netkit/net_error.hpp"

namespace vorlaquin::console_google {

namespace {

bool is_ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

PlayError PlayError::of(Kind kind, std::string message) {
    PlayError e;
    e.kind = kind;
    e.message = std::move(message);
    return e;
}

PlayError PlayError::forbidden(std::string message, std::string hint) {
    PlayError e = of(Kind::Forbidden, std::move(message));
    e.hint = std::move(hint);
    return e;
}

PlayError PlayError::rate_limited(std::optional<std::uint64_t> retry_after_secs) {
    PlayError e = of(Kind::RateLimited);
    e.retry_after_secs = retry_after_secs;
    return e;
}

PlayError PlayError::api(std::uint16_t status, std::string message) {
    PlayError e = of(Kind::Api, std::move(message));
    e.status = status;
    return e;
}

PlayError PlayError::edit_failed(bool rolled_back, PlayError inner) {
    PlayError e = of(Kind::EditFailed);
    e.rolled_back = rolled_back;
    e.inner = std::make_shared<const PlayError>(std::move(inner));
    return e;
}

bool operator==(const PlayError& a, const PlayError& b) {
    const bool same_inner = a.inner == b.inner || (a.inner && b.inner && *a.inner == *b.inner);
    return a.kind == b.kind && a.message == b.message && a.hint == b.hint && a.status == b.status &&
           a.retry_after_secs == b.retry_after_secs && a.rolled_back == b.rolled_back && same_inner;
}

std::string display_play_error(const PlayError& e) {
    using K = PlayError::Kind;
    switch (e.kind) {
        case K::InvalidCredentials:
            return "invalid service account credentials: " + e.message;
        case K::SignInFailed:
            return "Google sign-in failed: " + e.message;
        case K::TokenRejected:
            return "Google Play rejected the access token (401)";
        case K::Forbidden:
            return "Google Play denied access (403): " + e.message + ". " + e.hint;
        case K::NotFound:
            return "Google Play resource not found: " + e.message;
        case K::RateLimited:
            if (!e.retry_after_secs) return "Google Play rate limit hit; retry later";
            return "Google Play rate limit hit; retry after " +
                   std::to_string(*e.retry_after_secs) + "s";
        case K::Api:
            return "Google Play API error " + std::to_string(e.status) + ": " + e.message;
        case K::RefusedHost:
            return "refusing to send credentials to host '" + e.message + "'";
        case K::InvalidInput:
            return "invalid input: " + e.message;
        case K::EditFailed:
            return std::string("edit failed (") +
                   (e.rolled_back ? "rolled back" : "rollback failed") +
                   "): " + (e.inner ? display_play_error(*e.inner) : std::string());
        case K::Network:
            return "network error: " + e.message;
        case K::Unexpected:
            return "unexpected Google Play response: " + e.message;
        case K::Signing:
            return "failed to sign assertion: " + e.message;
    }
    return e.message;
}

PlayError play_error_for_status(std::uint16_t status, std::string_view body,
                                std::optional<std::uint64_t> retry_after_secs) {
    std::string message = "HTTP " + std::to_string(status);
    if (auto parsed = netkit::read_json_document(body)) {
        const auto pointer = Json::json_pointer("/error/message");
        if (parsed->contains(pointer) && (*parsed)[pointer].is_string()) {
            message = (*parsed)[pointer].get<std::string>();
        }
    }
    switch (status) {
        case 401:
            return PlayError::of(PlayError::Kind::TokenRejected);
        case 403:
            return PlayError::forbidden(std::move(message), std::string(kForbiddenHint));
        case 404:
            return PlayError::of(PlayError::Kind::NotFound, std::move(message));
        case 429:
            return PlayError::rate_limited(retry_after_secs);
        default:
            return PlayError::api(status, std::move(message));
    }
}

PlayError play_network_error(const netkit::NetError& error) {
    return PlayError::of(PlayError::Kind::Network, netkit::display_net_error(error));
}

bool is_valid_package_name(std::string_view name) {
    if (name.find('.') == std::string_view::npos) return false;
    std::size_t start = 0;
    while (true) {
        const auto dot = name.find('.', start);
        const auto segment =
            name.substr(start, dot == std::string_view::npos ? name.npos : dot - start);
        if (segment.empty() || !is_ascii_letter(segment.front())) return false;
        for (char c : segment) {
            if (!is_ascii_letter(c) && !is_ascii_digit(c) && c != '_') return false;
        }
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

bool is_valid_language_code(std::string_view code) {
    std::size_t start = 0;
    bool first = true;
    while (true) {
        const auto dash = code.find('-', start);
        const auto tag =
            code.substr(start, dash == std::string_view::npos ? code.npos : dash - start);
        if (first) {
            if (tag.size() < 2 || tag.size() > 3) return false;
            for (char c : tag) {
                if (!is_ascii_letter(c)) return false;
            }
        } else {
            if (tag.empty() || tag.size() > 8) return false;
            for (char c : tag) {
                if (!is_ascii_letter(c) && !is_ascii_digit(c)) return false;
            }
        }
        if (dash == std::string_view::npos) return true;
        first = false;
        start = dash + 1;
    }
}

Result<std::string, PlayError> check_play_language(std::string_view code) {
    if (!is_valid_language_code(code)) {
        return unexpected(PlayError::of(PlayError::Kind::InvalidInput,
                                        "invalid language code '" + std::string(code) + "'"));
    }
    return std::string(code);
}

Result<std::string, PlayError> checked_package_name(std::string_view name) {
    std::string trimmed(trim_unicode(name));
    if (!is_valid_package_name(trimmed)) {
        return unexpected(
            PlayError::of(PlayError::Kind::InvalidInput, "invalid package name '" + trimmed + "'"));
    }
    return trimmed;
}

}  // namespace vorlaquin::console_google
