// Market potential: a 0..10 score of a market's size and value with the United States at 10,
// which the listing audit uses as the weight of each country. Pure; safe on any thread.
#pragma once

#include "vorlaquin/rules/markets.hpp"

namespace vorlaquin::rules {

// 10 - 3 x log10(US size / size), clamped to 0..10, where size = sqrt(smartphone users x platform
// share) x (GDP per head / 1000)^1.5 x access, and the US size is that of the same store's US
// entry (the entry's own size when the catalogue has none). Where the catalogue has no smartphone
// user count (most markets: no open source publishes one), the population stands in for it, so
// every market with population, platform share and GDP figures gets a positive size. A market
// without a positive size, including one that lacks those figures, scores 0.
double market_potential(const MarketInfo& market);

}  // namespace vorlaquin::rules
