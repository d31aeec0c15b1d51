// The shared layer of the popularity clients: their HTTP client, the cleaning of upstream texts
// before they go into an error, Google's error bodies, and the small pieces the Google Ads and
// Apple Ads clients and the Google sign-in share. Free of shared state; safe on any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/base/result.hpp"
#include "vorlaquin/netkit/backoff.hpp"
#include "vorlaquin/netkit/client.hpp"
#include "vorlaquin/popularity/error.hpp"

namespace vorlaquin::popularity {

inline constexpr std::string_view kPopularityUserAgent = "Vorlaquin-popularity/0.10.0";

// A new client: 60 s per request, 15 s to connect, the popularity user agent, the proxy of the
// environment. When it cannot be built, logs a warning (target `popularity::http`, "custom HTTP
// client failed to build; using defaults") and gives the kit's default client. `clock` defaults
// to the system clock; tests pass a ManualClock.
netkit::HttpClient popularity_http_client(std::shared_ptr<Clock> clock = nullptr);

// Each secret longer than 3 bytes, in order, has every occurrence replaced by "***"; shorter
// (and empty) secrets stay in the text.
std::string mask_secrets(std::string_view text, const std::vector<std::string>& secrets);

// Trimmed of Unicode white space; more than 300 characters become the first 300 followed by "…".
std::string clip_text(std::string_view text);

// A response body as text: invalid UTF-8 sequences each become U+FFFD.
std::string read_body_text(std::string_view bytes);

// One request of a popularity client: each send (built anew by `build`) first waits its turn at
// the client's `gate`; 429 and 502-504 are resent after the policy's waits. A send that gets no
// response gives popularity_send_error's Network; throttling beyond the resends gives RateLimited
// with the server's wait (retry-after, else ratelimit-reset; not capped). Any other response is
// given as it is, after a low remaining quota has closed the gate (RateGate::note_quota).
Result<netkit::HttpResponse, PopularityError> send_paced(
    const netkit::HttpClient& http, const netkit::BackoffPolicy& policy, netkit::RateGate& gate,
    const std::function<netkit::RequestSpec()>& build);

// A bearer token and the monotonic instant from which it is no longer used.
struct AccessToken {
    std::string token;
    MonoTime expires;
};

// A request sent with a bearer token: `send` gets the token of `token`; after a 401, `clear_token`
// runs and the request is sent once more with a new token. Gives the last response (a second 401
// included) and the token it was sent with, for masking.
struct BearerResponse {
    netkit::HttpResponse response;
    std::string token;
};
Result<BearerResponse, PopularityError> send_with_bearer(
    const std::function<Result<std::string, PopularityError>()>& token,
    const std::function<void()>& clear_token,
    const std::function<Result<netkit::HttpResponse, PopularityError>(const std::string&)>& send);

// The answer of an OAuth token endpoint, its body already masked. 400 and 401 give AuthFailed
// "{rejected} ({status}): {clipped body}"; another status outside 2xx gives Upstream with the
// clipped body. A 2xx body must be one JSON object with "access_token" text and "expires_in" an
// unsigned integer, null or absent (a member given twice is refused), else UnexpectedResponse
// "token response missing access_token". The token is used until 60 s before "expires_in" ends
// (now itself below 60 s), or for 3540 s without one.
Result<AccessToken, PopularityError> read_token_response(std::uint16_t status,
                                                         std::string_view masked_body,
                                                         std::string_view rejected, MonoTime now);

// The detail of a failed Google response: error.message of a JSON error body when it is text,
// else the whole body; clipped either way.
std::string google_error_message(std::string_view body);

// An application/x-www-form-urlencoded body of the pairs, in order (the OAuth token requests).
std::string form_body(const std::vector<std::pair<std::string_view, std::string_view>>& pairs);

// A copy of `body` whose "pagination" member is {"offset": offset, "pageSize": page_size} when it
// is an object; any other value is copied unchanged.
nlohmann::json with_pagination(const nlohmann::json& body, std::uint64_t offset,
                               std::uint32_t page_size);

// Spaces and hyphens removed, the rest must be 10 ASCII digits; else InvalidInput "Google Ads
// customer id must be 10 digits (e.g. 123-456-7890)". Tabs and line breaks are not removed.
Result<std::string, PopularityError> normalize_customer_id(std::string_view text);

// `count` bytes of the system entropy source as unpadded base64url; a refusal gives Network
// "no randomness: {}" with the system's text.
Result<std::string, PopularityError> random_token(std::size_t count);

// The form-decoded value of the first query pair of `url` whose decoded name is `name`; decoded
// bytes that are not UTF-8 become U+FFFD.
std::optional<std::string> query_param(std::string_view url, std::string_view name);

}  // namespace vorlaquin::popularity
