// The Google Play clients of one Play account and their request path.
//
// PlayClient speaks to the Android Publisher API; PlayReportingClient and PlayStorageClient to the
// Play Developer Reporting API and the Cloud Storage reports bucket. Each owns its token source
// and its own HTTP client (the configuration's time-out, redirects not followed, none of the
// program-wide pacing). A client is shared by every worker thread of its account; requests block
// the calling thread. Credentials go only to the configured API origin: a request whose resolved
// URL leaves it is refused before a token is fetched.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/base/result.hpp"
#include "vorlaquin/console-google/error.hpp"
#include "vorlaquin/console-google/token.hpp"
#include "vorlaquin/netkit/client.hpp"

namespace vorlaquin::console_google {

// Google's hosts of the Android Publisher API and of the OAuth token endpoint.
inline constexpr std::string_view kPublisherHost = "androidpublisher.googleapis.com";
inline constexpr std::string_view kTokenHost = "oauth2.googleapis.com";
// Google's host of the Cloud Storage JSON API (the Play reports bucket).
inline constexpr std::string_view kStorageHost = "storage.googleapis.com";
// Google's host of the Play Developer Reporting API (app discovery).
inline constexpr std::string_view kReportingHost = "playdeveloperreporting.googleapis.com";

struct PlayConfig {
    std::string api_base;     // ends in "/"
    std::string upload_base;  // ends in "/"; the publisher kind only
    std::string token_url;
    std::chrono::milliseconds timeout{30'000};
    std::shared_ptr<Clock> clock;
};

// Google's endpoints, each with the system clock.
PlayConfig play_publisher_config();
PlayConfig play_reporting_config();
PlayConfig play_storage_config();

// One lock per key (a package name, a product), created on first use and kept for the client's
// life. The map's own mutex is held only to find or add an entry. The locks are not re-entrant.
class KeyedLocks {
  public:
    std::shared_ptr<std::mutex> lock_for(const std::string& key);

  private:
    std::mutex mutex_;
    std::vector<std::pair<std::string, std::shared_ptr<std::mutex>>> locks_;
};

// The Android Publisher API client of one account.
struct PlayClient {
    std::string api_base;
    std::string upload_base;
    PlayTokenSource token_source;
    netkit::HttpClient http;
    // One open edit per package at a time (edits.hpp).
    std::unique_ptr<KeyedLocks> edit_locks = std::make_unique<KeyedLocks>();
    // One price write per product at a time (pricing.hpp): a write reads the whole product and
    // sends it back whole, so overlapping writes would lose each other's regions.
    std::unique_ptr<KeyedLocks> price_locks = std::make_unique<KeyedLocks>();
};

struct PlayReportingClient {
    std::string base;
    PlayTokenSource token_source;
    netkit::HttpClient http;
};

struct PlayStorageClient {
    std::string base;
    PlayTokenSource token_source;
    netkit::HttpClient http;
};

Result<PlayClient, PlayError> new_play_client(const ServiceAccountKey& key,
                                              const PlayConfig& config);
Result<PlayReportingClient, PlayError> new_play_reporting_client(const ServiceAccountKey& key,
                                                                 const PlayConfig& config);
Result<PlayStorageClient, PlayError> new_play_storage_client(const ServiceAccountKey& key,
                                                             const PlayConfig& config);

// The endpoint overrides the engine may hold (tests and local set-ups).
struct PlayEndpointOverrides {
    std::optional<std::string> api_base;
    std::optional<std::string> token_url;
    std::optional<std::string> reporting_base;
    std::optional<std::string> storage_base;
};

// The engine's client of one account from the stored key text. The API and token overrides are
// used only when both are set; each must be https on Google's host, or loopback: the API base may
// be a loopback address, and the token URL may be one only when the API base is (a client is
// pointed at a local server as a whole, never half). Errors: the key's InvalidCredentials,
// InvalidInput "bad url '{}': {}", RefusedHost.
Result<PlayClient, PlayError> build_play_client(const PlayEndpointOverrides& overrides,
                                                std::string_view key_text);

// The reports-bucket client of one account from the stored key text, with the storage read-only
// scope and a 60-second time-out. A storage override must be https on Google's storage host, or a
// loopback server; a token override, when set, is taken with it (on Google's token host, or on
// loopback only when the storage base is). Errors as build_play_client's.
Result<PlayStorageClient, PlayError> build_play_storage_client(
    const PlayEndpointOverrides& overrides, std::string_view key_text);

// The reporting client of one account from the stored key text (app discovery). The reporting
// base and token URL overrides count only together; otherwise Google's endpoints serve both. The
// base must be https on the reporting host or a loopback server, and gets a trailing "/"; the
// token URL must be on Google's token host, or on loopback when the base is. Errors as
// build_play_client's.
Result<PlayReportingClient, PlayError> build_play_reporting_client(
    const PlayEndpointOverrides& overrides, std::string_view key_text);

using QueryPairs = std::vector<std::pair<std::string, std::string>>;

// `path` resolved against `base` as a link is, with the pairs appended form-encoded.
Result<std::string, PlayError> play_request_url(std::string_view base, std::string_view path,
                                                const QueryPairs& query);

// A raw request body and its content type.
struct PlayBody {
    std::string bytes;
    std::string content_type;
};

// One authorised exchange without retry: the answer of any status, or the token's or the
// transport's error. A POST without a body carries content-length 0.
Result<netkit::HttpResponse, PlayError> send_play_attempt(const PlayClient& client,
                                                          netkit::HttpMethod method,
                                                          const std::string& url,
                                                          const std::optional<PlayBody>& body);

// A request to `path` under the API base: refused (RefusedHost, nothing sent) when the URL
// leaves the API origin; one retry with a fresh token after 401; a 2xx body as JSON (blank:
// null); other statuses by play_error_for_status. `body` may be null.
Result<nlohmann::json, PlayError> send_play_request(const PlayClient& client,
                                                    netkit::HttpMethod method,
                                                    std::string_view path, const QueryPairs& query,
                                                    const nlohmann::json* body);

}  // namespace vorlaquin::console_google
