// PlayError: the error of every Google Play Developer API operation, the mapping of failed HTTP
// answers onto it, and the two input checks every Play operation shares (package names, listing
// language codes). Kinds come in a fixed order; each has one display text, `display_play_error`,
// which is also the message users see. No error text ever holds a key, an assertion or a token.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "vorlaquin/base/result.hpp"

namespace vorlaquin::netkit {
struct NetError;
}

namespace vorlaquin::console_google {

struct PlayError {
    enum class Kind {
        InvalidCredentials,  // message
        SignInFailed,        // message
        TokenRejected,       // nothing (401)
        Forbidden,           // message and hint (403)
        NotFound,            // message
        RateLimited,         // retry_after_secs, when the answer said
        Api,                 // status and message
        RefusedHost,         // message: the host
        InvalidInput,        // message
        EditFailed,          // rolled_back and the inner error
        Network,             // message
        Unexpected,          // message
        Signing,             // message
    };

    Kind kind = Kind::Network;
    std::string message;
    std::string hint;                               // Forbidden
    std::uint16_t status = 0;                       // Api
    std::optional<std::uint64_t> retry_after_secs;  // RateLimited
    bool rolled_back = false;                       // EditFailed
    std::shared_ptr<const PlayError> inner;         // EditFailed; never null there

    static PlayError of(Kind kind, std::string message = {});
    static PlayError forbidden(std::string message, std::string hint);
    static PlayError rate_limited(std::optional<std::uint64_t> retry_after_secs);
    static PlayError api(std::uint16_t status, std::string message);
    static PlayError edit_failed(bool rolled_back, PlayError inner);

    bool is(Kind k) const { return kind == k; }
    friend bool operator==(const PlayError& a, const PlayError& b);
};

// The general hint of a 403 answer.
inline constexpr std::string_view kForbiddenHint =
    "Invite the service account in Play Console > Users and permissions with 'Edit store "
    "listing' permission for this app (and enable the Google Play Android Developer API in its "
    "Cloud project).";

// The domain under which Google issues service-account e-mail addresses.
inline constexpr std::string_view kServiceAccountDomain = "iam.gserviceaccount.com";

std::string display_play_error(const PlayError& error);

// A failed answer: the message is the string at "/error/message" of a JSON body, else
// "HTTP {status}"; 401, 403, 404 and 429 have kinds of their own, every other status is Api.
PlayError play_error_for_status(std::uint16_t status, std::string_view body,
                                std::optional<std::uint64_t> retry_after_secs);
// Network with the HTTP kit's display text.
PlayError play_network_error(const netkit::NetError& error);

// At least one "."; every "."-separated segment an ASCII letter followed by ASCII letters, digits
// or "_".
bool is_valid_package_name(std::string_view name);
// A first subtag of 2 or 3 ASCII letters, then "-"-separated subtags of 1 to 8 ASCII letters or
// digits.
bool is_valid_language_code(std::string_view code);
// The code unchanged, or InvalidInput "invalid language code '{}'".
Result<std::string, PlayError> check_play_language(std::string_view code);
// The package name trimmed of Unicode white space, or InvalidInput "invalid package name '{}'"
// with the trimmed name: the check every Play operation runs before it sends anything.
Result<std::string, PlayError> checked_package_name(std::string_view name);

}  // namespace vorlaquin::console_google
