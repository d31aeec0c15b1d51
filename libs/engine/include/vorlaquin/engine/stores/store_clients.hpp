// Store search: the three ways the engine reads public store data through its `StoreClients`. Each
// picks the client by store, adds the engine's market rules (the market catalogue) and turns every
// client error into an `ApiError` (`store_apple_error_to_api`, `store_google_error_to_api`).
//
// The operations block the calling worker thread while they send (until `stop`, the job's
// cancellation or the engine's shutdown, abandons the request at once), hold no lock of their own
// and may run concurrently: the clients' caches carry their own locks and the HTTP kit spaces
// requests per pacing key across all callers. Records put into the clients' caches stay there even
// when an operation fails.
#pragma once

#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/base/app_summary.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/store-google/client.hpp"

namespace vorlaquin::engine {

struct StoreClients;

// One search result page: phrase, store, country (lower case), the ids of every app on the page,
// the records of the leading results, the local date and time of the search, and the details
// counters the Google Play search reports with its page (the App Store sets `details_cached` to 1
// and the others to 0).
using Serp = store_google::Serp;

// A store search that gave no page: refused because the store throttles (`throttled`, code
// `rate_limited`; a rank check pauses its job on it), or failed for any other reason.
struct StoreSearchFailure {
    bool throttled = false;
    ApiError error;
};
using StoreSearchResult = Result<Serp, StoreSearchFailure>;

// The result page of `phrase` in the market (store, country). For the App Store the first
// `search_limit` ids (50 by default) are completed with records: the page's own, else the lookup's
// (cache, apps seen in stored searches, then the lookup service).
StoreSearchResult store_search(const StoreClients& clients, Store store, std::string_view country,
                               std::string_view phrase, std::stop_token stop = {});

// The public record of one app (an App Store numeric id or a Google Play package name) in the
// market; `not_found` "App Store app {id} not found" when the App Store lookup does not know it.
ApiResult<AppSummary> fetch_app_details(const StoreClients& clients, Store store,
                                        std::string_view app_id, std::string_view country,
                                        std::stop_token stop = {});

// The app finder: a pasted store link or id gives that one app (falling back to a text search when
// the store does not know it); otherwise a text search keeps at most `limit` apps. Callers pass a
// trimmed term, a two-letter lower-case country and a limit clamped to 1..200.
ApiResult<std::vector<AppSummary>> search_apps(const StoreClients& clients, Store store,
                                               std::string_view term, std::string_view country,
                                               std::uint32_t limit, std::stop_token stop = {});

}  // namespace vorlaquin::engine
