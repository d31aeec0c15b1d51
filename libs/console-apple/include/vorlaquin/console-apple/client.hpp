// The App Store Connect client of one API key: its checked credentials, the base URL every API
// path is joined onto, the ES256 bearer token it signs and caches, and its own HTTP handles
// (outside the program's shared client and its pacing).
//
// A client is immutable once built except for its token cache; share it (shared_ptr<const>)
// between any number of threads. The engine keeps one per connected account so that one token
// serves many requests. Keys and tokens never appear in an error text or a log event.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/base/result.hpp"
#include "vorlaquin/console-apple/error.hpp"
#include "vorlaquin/netkit/client.hpp"
#include "vorlaquin/netkit/signing.hpp"

namespace vorlaquin::console_apple {

// The host of Apple's App Store Connect REST API.
inline constexpr std::string_view kAscApiHost = "api.appstoreconnect.apple.com";
// Apple's domain, under which the API host and the hosts of upload operations lie. Upload
// operations go over https to a host ending with it, or to the base URL's own origin.
inline constexpr std::string_view kAppleUploadDomain = ".apple.com";
// A token is reused for less than this many seconds of its 900-second life.
inline constexpr std::int64_t kAscTokenReuseSeconds = 600;
inline constexpr std::int64_t kAscTokenLifetimeSeconds = 900;

// What the program configures besides the key (the defaults serve the application).
struct AscClientOptions {
    // The API host; a base-URL override must be https on this host, or a loopback server.
    std::string api_host{kAscApiHost};
    // Where the client reads the time; null: the system clock.
    std::shared_ptr<Clock> clock;
    // The environment's proxies unless a test turns them off.
    netkit::ProxySetting proxy;
};

class AscClient {
  public:
    struct Parts;
    // Only build_asc_client makes clients (it alone can name Private), so every client holds
    // checked credentials.
    struct Private;
    AscClient(Parts parts, Private);

    // Absolute, its path ending with "/".
    const std::string& base_url() const { return base_url_; }
    const std::string& issuer_id() const { return issuer_id_; }  // lower case
    const std::string& key_id() const { return key_id_; }        // upper case
    Clock& clock() const { return *clock_; }
    // API requests: 30 s, redirects never followed.
    const netkit::HttpClient& api_client() const { return api_client_; }
    // Plain downloads without credentials: 120 s, at most 3 redirects.
    const netkit::HttpClient& download_client() const { return download_client_; }
    // Upload operations to the URLs Apple hands out: 120 s, redirects never followed.
    const netkit::HttpClient& upload_client() const { return upload_client_; }

  private:
    friend Result<std::string, AscError> asc_token(const AscClient& client);
    friend void invalidate_asc_token(const AscClient& client);

    struct CachedToken {
        std::string token;
        std::int64_t issued_at = 0;  // Unix seconds
    };

    std::string base_url_;
    std::string issuer_id_;
    std::string key_id_;
    netkit::Es256Key signing_key_;
    std::shared_ptr<Clock> clock_;
    mutable std::mutex token_mutex_;
    mutable std::optional<CachedToken> token_;
    netkit::HttpClient api_client_;
    netkit::HttpClient download_client_;
    netkit::HttpClient upload_client_;
};

struct AscClient::Parts {
    std::string base_url;
    std::string issuer_id;
    std::string key_id;
    netkit::Es256Key signing_key;
    std::shared_ptr<Clock> clock;
    netkit::HttpClient api_client;
    netkit::HttpClient download_client;
    netkit::HttpClient upload_client;
};

// Trims the three texts (Unicode white space), lower-cases the issuer id's and upper-cases the key
// id's ASCII letters, checks them, picks the base URL (the override, when given, must parse and be
// https on the API host or a loopback server; a slash is added to its path) and builds the
// handles. Errors: InvalidCredentials, InvalidInput "bad base url: ...", RefusedHost, Network.
Result<std::shared_ptr<const AscClient>, AscError> build_asc_client(
    std::string_view issuer_id, std::string_view key_id, std::string_view private_key_pem,
    const std::optional<std::string>& base_url_override, const AscClientOptions& options = {});

// The issuer id must be a UUID (8-4-4-4-12 hex digits), the key id 10 ASCII digits or capitals,
// the private key a PKCS#8 P-256 PEM; the first failure is the InvalidCredentials error.
Result<void, AscError> check_asc_credentials(std::string_view issuer_id, std::string_view key_id,
                                             std::string_view private_key_pem);

// A "PRIVATE KEY" (PKCS#8) block holding a P-256 key; a SEC1 "EC PRIVATE KEY" block is refused.
Result<netkit::Es256Key, AscError> parse_asc_private_key(std::string_view private_key_pem);

// The cached token while it is younger than 600 s by the client's clock (a clock gone back
// behind its issue time forces a new one), else a newly signed one (iat now, exp now + 900).
// Holds the cache lock only for the look-up and one signing; no I/O. Error: Token.
Result<std::string, AscError> asc_token(const AscClient& client);

// Empties the token cache; the request layer calls it after an HTTP 401.
void invalidate_asc_token(const AscClient& client);

}  // namespace vorlaquin::console_apple
