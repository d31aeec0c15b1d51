// Service-account keys and the access tokens of the Google Play clients.
//
// The user's service-account JSON key is read and checked once per client; each client owns one
// PlayTokenSource that signs an RS256 assertion for its scope, exchanges it at the OAuth token
// endpoint of the client's configuration (never one named by the key file) and keeps the access
// token until 300 seconds before it expires. A token source is shared by every thread using its
// client: one lock guards the cache and is held across an exchange, so a client never runs two
// exchanges at once and concurrent callers receive the token the first one stored. Calls block
// the calling worker thread, as the HTTP kit's sends do. Keys, assertions and tokens never appear
// in a log or an error text.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/base/result.hpp"
#include "vorlaquin/console-google/error.hpp"
#include "vorlaquin/netkit/client.hpp"
#include "vorlaquin/netkit/signing.hpp"

namespace vorlaquin::console_google {

// The key file as read: every member as text, a missing one empty; other members (the file's own
// token and certificate addresses among them) are ignored.
struct ServiceAccountKey {
    std::string type;
    std::string project_id;
    std::string private_key_id;
    std::string private_key;
    std::string client_email;
    std::string client_id;
};

// The key file's JSON, then validate_service_account_key. Not a JSON object of that shape:
// InvalidCredentials "file is not a service account JSON key".
Result<ServiceAccountKey, PlayError> parse_service_account_key(std::string_view text);
// In order: `type`, `client_email`, `private_key_id`, `private_key`; the first failure as
// InvalidCredentials with its own text.
Result<void, PlayError> validate_service_account_key(const ServiceAccountKey& key);
// An RSA key in PKCS#1 or PKCS#8 PEM that proves it signs; else InvalidCredentials
// "private_key is not a valid RSA PEM private key".
Result<netkit::Rs256Key, PlayError> rsa_signing_key_from_pem(std::string_view pem);

// Scopes of the three client kinds.
inline constexpr std::string_view kPublisherScope =
    "https://www.googleapis.com/auth/androidpublisher";
inline constexpr std::string_view kReportingScope =
    "https://www.googleapis.com/auth/playdeveloperreporting";
inline constexpr std::string_view kStorageScope =
    "https://www.googleapis.com/auth/devstorage.read_only";

struct CachedToken {
    std::string access_token;
    std::int64_t expires_at = 0;  // Unix seconds
};

// One per client. The fields are fixed at creation; only the cache changes, under its lock.
struct PlayTokenSource {
    std::string issuer;  // client_email, trimmed
    std::string key_id;  // private_key_id, trimmed
    netkit::Rs256Key signing_key;
    std::string token_url;  // also the `aud` claim
    std::string scope;
    std::shared_ptr<Clock> clock;  // wall-clock seconds for iat, exp and the cache

    struct Cache {
        std::mutex lock;
        std::optional<CachedToken> token;
    };
    std::unique_ptr<Cache> cache = std::make_unique<Cache>();
};

// Validates the key and builds a source with the Android Publisher scope and an empty cache.
Result<PlayTokenSource, PlayError> new_play_token_source(const ServiceAccountKey& key,
                                                         std::string token_url,
                                                         std::shared_ptr<Clock> clock);

// The RS256 assertion for `now` (Unix seconds): iat = now, exp = now + 3600; Signing on failure.
Result<std::string, PlayError> sign_play_assertion(const PlayTokenSource& source, std::int64_t now);

// The cached token while now < expires_at - 300, else a new one from the token endpoint through
// `http` (SignInFailed, Network or Unexpected on failure; the cache then keeps what it held).
Result<std::string, PlayError> play_access_token(const PlayTokenSource& source,
                                                 const netkit::HttpClient& http);

// Empties the cache (after the API refused a token); waits for an exchange under way first.
void invalidate_play_token(const PlayTokenSource& source);

}  // namespace vorlaquin::console_google
