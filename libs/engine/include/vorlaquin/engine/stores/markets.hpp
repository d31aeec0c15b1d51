// The engine's market look-ups on top of the built-in market catalogue (rules/markets.hpp): the
// market a command or job names, refused with the catalogue's own words when the store does not
// know it, and the language a market's public listing page is read in. Pure; any thread.
#pragma once

#include <string>
#include <string_view>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/rules/markets.hpp"

namespace vorlaquin::engine {

// The store's catalogue entry for the country (never null; find_market's trimming and case rule),
// or `invalid_input` "unknown market \"{country}\"" quoting the country exactly as given.
ApiResult<const rules::MarketInfo*> require_market(Store store, std::string_view country);

// The language of the market's public listing: its keyword locale when it has one (even an empty
// one), else its first listing locale, else its search language.
std::string market_listing_language(const rules::MarketInfo& market);

}  // namespace vorlaquin::engine
