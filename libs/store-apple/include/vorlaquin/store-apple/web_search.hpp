// The App Store web search: the ranked ids a rank check measures and the app records the answer
// carries, and their pairing with lookup results in store order.
#pragma once

#include <functional>
#include <map>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/base/app_summary.hpp"
#include "vorlaquin/rules/markets.hpp"
#include "vorlaquin/store-apple/client.hpp"

namespace vorlaquin::store_apple {

struct StoreSearchResult {
    std::vector<std::string> ids;            // the chosen bubble's results, in order, repeats kept
    std::map<std::string, AppSummary> apps;  // the "native-search-lockup" records by id
};

// Parse errors have the context "mzstore search".
Result<StoreSearchResult, AppStoreError> parse_store_search(std::string_view body);

// Sends the web search for `term` in the market's storefront (host key apple-search, the trimmed
// term as label) and reads the answer. No limit is applied here.
Result<StoreSearchResult, AppStoreError> fetch_store_search(const AppStoreClient& client,
                                                            const rules::MarketInfo& market,
                                                            std::string_view term,
                                                            std::stop_token stop = {});

// For each id in order: the lookup's record, else the search page's; ids neither holds are
// skipped. Calls `yield` once per record, stopping early when it returns false.
void resolve_search_ids(const std::vector<std::string>& ids,
                        const std::map<std::string, AppSummary>& looked_up,
                        const std::map<std::string, AppSummary>& page_apps,
                        const std::function<bool(const AppSummary&)>& yield);

// resolve_search_ids collected into a list.
std::vector<AppSummary> resolve_search_ids(const std::vector<std::string>& ids,
                                           const std::map<std::string, AppSummary>& looked_up,
                                           const std::map<std::string, AppSummary>& page_apps);

}  // namespace vorlaquin::store_apple
