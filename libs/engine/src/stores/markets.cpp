#include "vorlaquin/engine/stores/markets.hpp"

namespace vorlaquin::engine {

ApiResult<const rules::MarketInfo*> require_market(Store store, std::string_view country) {
    const rules::MarketInfo* market = rules::find_market(store, country);
    if (market == nullptr) {
        return unexpected(api_error_invalid_input("unknown market \"" + std::string(country) + "\""));
    }
    return market;
}

std::string market_listing_language(const rules::MarketInfo& market) {
    if (market.keywordLocale) return *market.keywordLocale;
    if (!market.listingLocales.empty()) return market.listingLocales.front();
    return market.searchLanguage;
}

}  // namespace vorlaquin::engine
