// The engine's Apple Ads builders, shared by the popularity sources, the search-term refresh and
// the Apple Ads campaign workflows, and the one mapping of popularity errors onto API errors.
//
// Building a client sends nothing; it reads the account row under the database lock and the
// credentials from the secret store, one after the other.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/wire/credentials.hpp"
#include "vorlaquin/popularity/apple_ads.hpp"

namespace vorlaquin::engine {

class Engine;

// The error's display text, with the code rate_limited (RateLimited), invalid_input
// (InvalidInput), unsupported (Unsupported) or popularity_error (every other kind).
ApiError popularity_error_to_api(popularity::PopularityError error);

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
