// The Apple Ads API client: the one way the program talks to Apple Ads. It signs its own client
// secret (ES256), trades it for an access token, settles the ad account it acts for, and sends
// paced, retried, authorised requests, paged ones included.
//
// One client serves any number of threads. Its three pieces of state each have a lock: the token
// cache (held across a whole token exchange, so concurrent callers wait for one exchange), the
// request gate (held only while a request waits for its start slot, at least `min_interval`
// apart) and the ad account cache (held only to read or store). Sends block the calling worker
// thread; every wait goes through the HTTP client's Clock. Two clients share nothing.
//
// Every failure is a PopularityError. Upstream bodies are cleaned of the private key and of the
// token or client secret of the request (mask_secrets) and clipped (clip_text) before they go
// into one; the token, the client secret and the key are never logged.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/result.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/netkit/backoff.hpp"
#include "vorlaquin/netkit/client.hpp"
#include "vorlaquin/popularity/credentials.hpp"
#include "vorlaquin/popularity/error.hpp"
#include "vorlaquin/popularity/http.hpp"

namespace vorlaquin::popularity {

// One ad account of the access list, in Apple's order.
struct AdAccountAccess {
    std::uint64_t id = 0;
    std::string name;
    std::optional<std::uint64_t> org_id;
    std::vector<std::string> roles;
    friend bool operator==(const AdAccountAccess&, const AdAccountAccess&) = default;
};

// How a 2xx body is read. Typed records (the access list, report pages) are read strictly: a
// member given twice fails the response. Generic responses (ids, statuses, keyword results) are
// read as one JSON value, the later of two equal members kept.
enum class AdsDecode : std::uint8_t { strict, lenient };

class AppleAdsClient {
    struct Passkey {};

  public:
    // Runs check_apple_ads_config, then refuses endpoints that may not receive the credentials:
    // `token_url` must be https on Apple's token host and `base_url` https on the Apple Ads API
    // host, or both must be loopback addresses (a local test pair). InvalidInput "Apple Ads token
    // URL must be https on appleid.apple.com" / "Apple Ads API URL must be https on {host}".
    static Result<std::shared_ptr<AppleAdsClient>, PopularityError> create(AppleAdsConfig config,
                                                                           netkit::HttpClient http);

    AppleAdsClient(AppleAdsConfig config, netkit::HttpClient http, Passkey);

    const AppleAdsConfig& config() const { return config_; }
    Clock& clock() const { return http_.clock(); }

    // A cached token until its expiry passes on the monotonic clock, else a new one from the
    // token endpoint (client-credentials grant, scope "searchadsorg"). A failure leaves the cache
    // as it was. AuthFailed "Apple rejected the API credentials ({status}): {body}" for 400/401.
    Result<std::string, PopularityError> access_token();
    void clear_access_token();

    // One authorised request to `path` under `base_url`, with "x-ap-context: adAccountId={id}"
    // when `account` is given and `body` (sorted, compact JSON) when given. A 401 clears the token
    // and the request is made once more with a new one. Failures: AuthFailed "Apple Ads rejected
    // the token: {body}" (a second 401), Forbidden "Apple Ads API role lacks access: {body}" (403),
    // Upstream for other statuses outside 2xx, RateLimited, Network, and UnexpectedResponse "Apple
    // Ads response: {reader's message}" for a 2xx body that does not read.
    Result<nlohmann::json, PopularityError> send_ads_request(netkit::HttpMethod method,
                                                             std::string_view path,
                                                             std::optional<std::uint64_t> account,
                                                             const nlohmann::json* body,
                                                             AdsDecode decode);

    // GET /acls, every entry kept in Apple's order.
    Result<std::vector<AdAccountAccess>, PopularityError> list_ad_accounts();
    // The configured account, else the one found earlier, else the only account of the access
    // list (then kept for the life of the client). Forbidden "the Apple Ads API user has no ad
    // accounts"; NotConfigured "{n} Apple Ads ad accounts available; choose one in settings".
    Result<std::uint64_t, PopularityError> ad_account_id();

    // Takes one decoded row of a page; its error text fails the whole query as "Apple Ads
    // response: {text}".
    using RowSink = std::function<Result<void, std::string>(const nlohmann::json& row)>;

    // Sends `body` page after page (with_pagination: offset = rows so far, pageSize = the
    // client's page_size) as POSTs to `path`, and hands every row to `take_row` in order. Goes on
    // while the offset is below the page's totalCount, or without one while pages are full; an
    // empty page ends the query. A failed page fails the query: the caller drops its rows.
    Result<void, PopularityError> query_paged(std::string_view path, const nlohmann::json& body,
                                              std::optional<std::uint64_t> account,
                                              const RowSink& take_row);

  private:
    Result<netkit::HttpResponse, PopularityError> send(
        const std::function<netkit::RequestSpec()>& build);

    const AppleAdsConfig config_;
    const netkit::HttpClient http_;
    const std::string api_base_;  // base_url without trailing slashes
    netkit::RateGate gate_;
    std::mutex token_mutex_;
    std::optional<AccessToken> token_;
    std::mutex account_mutex_;
    std::optional<std::uint64_t> account_;
};

// The "timeRange" of the report queries: {"start", "end" as YYYY-MM-DD, "timeZone": "ORTZ"}.
nlohmann::json report_time_range(Day first, Day last);

}  // namespace vorlaquin::popularity
