// PlayError: the error of every Google Play Developer API request. Kinds come in a fixed order;
// each has one display text, `display_play_error`, which is also the message users see.
#pragma once

#include <cstdint>
#include <string>

namespace vorlaquin::console_google {

struct PlayError {
    enum class Kind {
        InvalidServiceAccount,  // detail
        SignInFailed,           // detail
        TokenRejected,          // 401
        AccessDenied,           // 403: detail and hint
        NotFound,               // detail
        RateLimit,              // retry_after_s
        Api,                    // status and detail
        RefusedHost,            // detail: the host
        InvalidInput,           // detail
        EditFailed,             // step and detail
        Network,                // detail
        UnexpectedResponse,     // detail
        SignAssertion,          // detail
    };

    Kind kind = Kind::Network;
    std::string detail;
    std::string hint;  // AccessDenied; EditFailed: the step
    std::uint16_t status = 0;
    std::uint64_t retry_after_s = 0;

    static PlayError of(Kind kind, std::string detail = {}) { return {kind, std::move(detail)}; }
    friend bool operator==(const PlayError&, const PlayError&) = default;
};

std::string display_play_error(const PlayError& error);

}  // namespace vorlaquin::console_google
