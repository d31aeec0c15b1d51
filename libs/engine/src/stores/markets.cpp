#include "vorlaquin/engine/stores/markets.hpp"

#include <string>

#include "vorlaquin/rules/markets.hpp"

namespace vorlaquin::engine {

ApiResult<const rules::MarketInfo*> require_market(Store store, std::string_view country) {
    const rules::MarketInfo* market = rules::find_market(store, country);
    if (market == nullptr) {
        return unexpected(api_error_invalid_input("unknown market \"" + std::string(country) + "\""));
    }
    return market;
}

}  // namespace vorlaquin::engine
