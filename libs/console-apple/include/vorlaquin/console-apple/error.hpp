// AscError: the error of every App Store Connect request. Kinds come in a fixed order; each has
// one display text, `display_asc_error`, which is also the message users see.
#pragma once

#include <cstdint>
#include <string>

namespace vorlaquin::console_apple {

struct AscError {
    enum class Kind {
        InvalidCredentials,  // detail: what is wrong with the key
        ApiKeyRejected,      // 401
        AccessDenied,        // 403: detail (Apple's text) and hint
        NotFound,            // detail: the resource
        RateLimit,           // retry_after_s
        ApiStatus,           // status and detail
        NameTaken,           // detail: the name
        RefusedHost,         // detail: the host
        PaginationExceeded,  // detail: the listing
        VersionStateBlocks,  // detail: the state
        InvalidInput,        // detail
        Network,             // detail
        UnexpectedResponse,  // detail
        SignToken,           // detail
    };

    Kind kind = Kind::Network;
    std::string detail;
    std::string hint;                 // AccessDenied
    std::uint16_t status = 0;         // ApiStatus
    std::uint64_t retry_after_s = 0;  // RateLimit

    static AscError of(Kind kind, std::string detail = {}) { return {kind, std::move(detail)}; }
    friend bool operator==(const AscError&, const AscError&) = default;
};

std::string display_asc_error(const AscError& error);

}  // namespace vorlaquin::console_apple
