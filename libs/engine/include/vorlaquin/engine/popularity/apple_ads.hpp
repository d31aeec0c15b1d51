// The engine's Apple Ads builders, shared by the popularity sources, the search-term refresh and
// the Apple Ads campaign workflows; the mapping of popularity errors onto API errors, and the
// sentences through which Apple Ads failures of the account and campaign work reach the user.
//
// Building a client sends nothing; it reads the account row under the database lock and the
// credentials from the secret store, one after the other.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/wire/credentials.hpp"
#include "vorlaquin/popularity/apple_ads.hpp"

namespace vorlaquin::storage {
struct ProjectRow;
}

namespace vorlaquin::engine {

class Engine;

// The error's display text, with the code rate_limited (RateLimited), invalid_input
// (InvalidInput), unsupported (Unsupported) or popularity_error (every other kind).
ApiError popularity_error_to_api(popularity::PopularityError error);

// The sentences shared by the Apple Ads error mappings (here and the search-term refresh).
inline constexpr std::string_view kAppleAdsKeySentence =
    "Apple Ads didn't accept the API key. Reconnect Apple Ads in Settings › Popularity.";
inline constexpr std::string_view kAppleAdsRateSentence =
    "Apple Ads is limiting requests right now. Try again in a few minutes.";

// An Apple Ads failure of the account and campaign work as the user reads it, always with the code
// "popularity_error" and no details: a key the user must replace (NotConfigured, AuthFailed; the
// action replace_key), a role that lacks the right (Forbidden), throttling (RateLimited), a request
// Apple refused as invalid (Upstream 400 and 422: "Apple Ads refused the request: {body}"), and
// "Apple Ads: {display text}" for every other failure. The error's own text appears only in the
// last two forms.
ApiError ads_error_to_api(popularity::PopularityError error);

// The project's App Store id (trimmed digits) for its Apple Ads campaigns, or why it has none:
// not an App Store app, not one of the user's own apps, or no App Store id yet.
Result<std::string, std::string_view> apple_ads_app_id(const storage::ProjectRow& project);

// The client settings of stored credentials (popularity::apple_ads_config) with the engine's
// Apple Ads endpoints when it holds any; none for another source's credentials. A malformed org id
// is invalid_input "Apple Ads org id must be a number".
ApiResult<std::optional<popularity::AppleAdsConfig>> apple_ads_config(
    const Engine& engine, const PopularityCredentials& credentials);

// The client of the connected `apple_ads` source, acting for `account_id` when given (else for the
// stored org id, or the only account of the access list). A null client when no Apple Ads source
// is connected or its secret is gone. invalid_input "The saved Apple Ads key can't be read.
// Reconnect Apple Ads." for stored credentials that do not read; a client that cannot be built
// gives popularity_error_to_api of its error.
ApiResult<std::shared_ptr<popularity::AppleAdsClient>> apple_ads_client(
    Engine& engine, std::optional<std::uint64_t> account_id = std::nullopt);

}  // namespace vorlaquin::engine
