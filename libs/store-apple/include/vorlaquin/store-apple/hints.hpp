// App Store search hints (autocomplete) for a term in one storefront.
#pragma once

#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/rules/markets.hpp"
#include "vorlaquin/store-apple/client.hpp"

namespace vorlaquin::store_apple {

// "{storefront}-{language},29", or "{storefront},29" when the market has no language id.
// InvalidInput when the market has no App Store storefront.
Result<std::string, AppStoreError> store_front_header(const rules::MarketInfo& market);

// The hint texts in answer order. InvalidInput "search term is empty" for a blank term, before any
// request; Parse "the answer has no hints list" when the answer lacks the hints key.
Result<std::vector<std::string>, AppStoreError> search_hints(const AppStoreClient& client,
                                                             const rules::MarketInfo& market,
                                                             std::string_view term,
                                                             std::stop_token stop = {});

// The <string> after each <key>term</key>, trimmed, entities decoded one level, empty ones and
// repeats dropped. Never fails.
std::vector<std::string> parse_hint_terms(std::string_view answer);

}  // namespace vorlaquin::store_apple
