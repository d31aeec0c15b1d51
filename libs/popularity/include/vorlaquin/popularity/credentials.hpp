// The credentials users bring to the popularity sources: Google OAuth client files (a Desktop app
// client downloaded from Google Cloud, used by the Google sign-in), the Apple Ads client settings
// checked before an Apple Ads client exists, and the Apple Ads client secret (an ES256 JWT).
//
// No credential value is ever written into a message: the texts name fields, never values.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vorlaquin/base/result.hpp"
#include "vorlaquin/netkit/backoff.hpp"
#include "vorlaquin/netkit/signing.hpp"
#include "vorlaquin/popularity/error.hpp"

namespace vorlaquin::popularity {

// The published endpoints of Google's OAuth service and of the Google Ads API.
inline constexpr std::string_view kGoogleTokenEndpoint = "https://oauth2.googleapis.com/token";
inline constexpr std::string_view kGoogleAuthEndpoint =
    "https://accounts.google.com/o/oauth2/v2/auth";
inline constexpr std::string_view kGoogleAdsScope = "https://www.googleapis.com/auth/adwords";
inline constexpr std::string_view kGoogleAdsApiBase = "https://googleads.googleapis.com";
inline constexpr std::string_view kGoogleAdsApiVersion = "v26";

// Where the Google clients send credentials. An override (a test server, a relay) is taken only
// when it is a Google host over https or a loopback address; anything else is replaced by the
// published endpoint, so a configuration value can never send tokens to a third party.
struct GoogleAdsEndpoints {
    std::string token_endpoint{kGoogleTokenEndpoint};
    std::string api_base{kGoogleAdsApiBase};
};
GoogleAdsEndpoints google_ads_endpoints(const std::optional<std::string>& token_override,
                                        const std::optional<std::string>& api_base_override);

struct OAuthClient {
    std::string client_id;      // trimmed
    std::string client_secret;  // trimmed
    std::string token_endpoint;
};

// Reads a Google OAuth client file (at most 16384 bytes; its "installed" section). The file's
// "token_uri" is used only when it is an https address on the host of `token_endpoint` (the
// configured Google token endpoint), else `token_endpoint` is. Every failure is InvalidInput:
//   "This file is too large to be an OAuth client file."
//   "This is not an OAuth client file. In Google Cloud, open Clients and download the JSON of a
//    Desktop app client."
//   "This client is a Web application. Create a Desktop app client instead."
//   "The client file has no client ID or secret."
Result<OAuthClient, PopularityError> read_client_file(std::string_view text,
                                                      std::string_view token_endpoint);

// The audience Apple requires in an Apple Ads client secret.
inline constexpr std::string_view kAppleIdAudience = "https://appleid.apple.com";

// Apple's OAuth token endpoint and the Apple Ads API, the only hosts that receive Apple Ads
// credentials (a test pair on loopback aside, see AppleAdsClient::create).
inline constexpr std::string_view kAppleAdsTokenUrl = "https://appleid.apple.com/auth/oauth2/token";
inline constexpr std::string_view kAppleAdsApiBase = "https://api.searchads.apple.com/v1";

// The settings an Apple Ads client is built from.
struct AppleAdsConfig {
    std::optional<std::uint64_t> account_id;  // the org id, when the user gave one
    std::string client_id;
    std::string team_id;
    std::string key_id;
    std::string private_key_pem;  // a secret
    std::string token_url{kAppleAdsTokenUrl};
    std::string base_url{kAppleAdsApiBase};
    netkit::BackoffPolicy backoff{std::chrono::seconds(2), std::chrono::seconds(16),
                                  std::chrono::seconds(60), 5, 5};
    netkit::Duration min_interval{250};
    std::chrono::seconds client_secret_lifetime{86'400};
    std::uint64_t batch_size = 100;
    std::uint32_t page_size = 1000;
    std::uint32_t lookback_weeks = 4;
};

// The checks every Apple Ads client set-up runs before the client exists, first failure wins:
//   NotConfigured "Apple Ads credentials missing: {}" (the empty ones of client_id, team_id,
//     key_id, private_key_pem after trimming, joined with ", ");
//   InvalidInput "batch_size must be > 0", "page_size must be 1..=10000",
//     "lookback_weeks must be > 0";
//   AuthFailed "Apple Ads private key is not a valid P-256 PEM (expected EC PRIVATE KEY or
//     PRIVATE KEY)".
Result<void, PopularityError> check_apple_ads_config(const AppleAdsConfig& config);

// The Apple Ads credentials as the user stored them.
struct AppleAdsCredentialTexts {
    std::string client_id;
    std::string team_id;
    std::string key_id;
    std::string private_key_pem;
    std::optional<std::string> org_id;
};

// The client settings of stored credentials: client, team and key ids trimmed, the key copied,
// the org id trimmed and read as the account id (blank: none; else an optional "+" and decimal
// digits within 64 bits, or InvalidInput "Apple Ads org id must be a number"), Apple's endpoints
// unless the engine names others (which AppleAdsClient::create still checks), and the defaults.
Result<AppleAdsConfig, PopularityError> apple_ads_config(
    const AppleAdsCredentialTexts& credentials, const std::optional<std::string>& token_url,
    const std::optional<std::string>& base_url);

struct ClientSecretClaims {
    std::string client_id;
    std::string team_id;
    std::string key_id;
    std::int64_t issued_at = 0;  // Unix seconds
    std::uint64_t lifetime = 0;  // seconds, 1 to 15551999
    netkit::Es256Key key;
};

// The Apple Ads client secret: header {"typ":"JWT","alg":"ES256","kid":...}, claims {"iss":
// team, "sub": client, "aud": kAppleIdAudience, "iat", "exp"}, signed ES256. InvalidInput "client
// secret lifetime must be between 1 second and 180 days"; AuthFailed "Apple Ads client secret: {}"
// when signing fails.
Result<std::string, PopularityError> apple_ads_client_secret(const ClientSecretClaims& claims);

}  // namespace vorlaquin::popularity
