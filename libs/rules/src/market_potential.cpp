#include "vorlaquin/rules/market_potential.hpp"

#include <algorithm>
#include <cmath>

namespace vorlaquin::rules {
namespace {

double market_size(const MarketInfo& market) {
    // No open source counts smartphone users for most markets; their population is the reach
    // then. A known figure, even 0, is used as it stands.
    const double people = market.smartphoneUsersM.value_or(market.populationM.value_or(0.0));
    const double users = people * market.platformSharePct.value_or(0.0);
    const double wealth = market.gdpPppPerCapita.value_or(0.0) / 1000.0;
    return std::sqrt(std::max(users, 0.0)) * std::pow(std::max(wealth, 0.0), 1.5) *
           std::clamp(market.accessPct, 0.0, 1.0);
}

}  // namespace

double market_potential(const MarketInfo& market) {
    const double size = market_size(market);
    const MarketInfo* us = find_market(market.store, "us");
    const double us_size = us != nullptr ? market_size(*us) : size;
    // Written so that NaN sizes also fall to 0.
    if (!(size > 0.0) || !(us_size > 0.0)) return 0.0;
    return std::clamp(10.0 - 3.0 * std::log10(us_size / size), 0.0, 10.0);
}

}  // namespace vorlaquin::rules
