// AscError: the error of every App Store Connect operation. Kinds come in a fixed order; each has
// one display text, `display_asc_error`, which is also the message users see. The engine maps it
// to its API error (not_found, rate_limited, else console_error; replace_key for the credential
// kinds). No kind ever carries a key or a token.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorlaquin::console_apple {

struct AscError {
    enum class Kind {
        InvalidCredentials,  // text: what is wrong with the key
        KeyRejected,         // HTTP 401 on the repeated request
        Denied,              // HTTP 403: text (Apple's messages) and hint
        NotFound,            // HTTP 404: text
        RateLimited,         // HTTP 429: retry_after_s when the answer gave one
        Api,                 // any other failed status: text and status
        NameTaken,           // a 4xx answer reporting a name in use: text
        RefusedHost,         // text: the host credentials were kept from
        PaginationExceeded,  // page_limit
        VersionBusy,         // text: the version string; state: Apple's version state
        InvalidInput,        // text
        Network,             // text: the HTTP client's message
        UnexpectedResponse,  // text
        Token,               // text: why signing failed
    };

    Kind kind = Kind::Network;
    std::string text;
    std::string hint;                            // Denied
    std::string state;                           // VersionBusy
    std::uint16_t status = 0;                    // Api
    std::optional<std::uint64_t> retry_after_s;  // RateLimited
    std::uint64_t page_limit = 0;                // PaginationExceeded
    // Appended to the display text of any kind: what else had already happened when the error
    // ended an operation (old screenshots already removed, for one).
    std::string note;

    // The kinds whose payload is one text (or nothing).
    static AscError of(Kind kind, std::string text = {});
    static AscError invalid_input(std::string text) {
        return of(Kind::InvalidInput, std::move(text));
    }
    static AscError unexpected_response(std::string text) {
        return of(Kind::UnexpectedResponse, std::move(text));
    }
    // Denied with the default hint unless one is given.
    static AscError denied(std::string message, std::string hint = {});
    static AscError rate_limited(std::optional<std::uint64_t> retry_after_s);
    static AscError api(std::string message, std::uint16_t status);
    static AscError pagination_exceeded(std::uint64_t page_limit);
    static AscError version_busy(std::string version_string, std::string state);

    friend bool operator==(const AscError&, const AscError&) = default;
};

// The hint of Denied when the operation knows no better one.
inline constexpr std::string_view kDefaultDeniedHint =
    "The API key lacks permission. Use a key with the App Manager (or Admin) role.";

std::string display_asc_error(const AscError& error);

}  // namespace vorlaquin::console_apple
