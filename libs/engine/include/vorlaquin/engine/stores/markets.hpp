// The engine's one look-up of a market in the store's catalogue for code that cannot go on
// without it.
#pragma once

#include <string_view>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/api_error.hpp"

namespace vorlaquin::rules {
struct MarketInfo;
}

namespace vorlaquin::engine {

// The catalogue entry of `country` (exact code) in `store`; `invalid_input`
// "unknown market \"{country}\"" when the store has no such market. Entries live for the process.
ApiResult<const rules::MarketInfo*> require_market(Store store, std::string_view country);

}  // namespace vorlaquin::engine
