// Store locales, Apple Ads storefronts and currencies: three small lookups shared by the listing
// optimizer, the product pages, the ranking checks and the Apple Ads rules. Pure functions, safe
// on any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/rules/markets.hpp"

namespace vorlaquin::rules {

// The catalogue market whose search a listing locale of the store serves (Google Play zh-CN serves
// sg, App Store zh-Hans serves cn), or nullptr. The locale is trimmed, "_" counts as "-", and
// letters compare without regard to ASCII case; a bare language matches only where the store's
// table lists it (App Store "ja" does, Google Play needs "ja-JP").
const MarketInfo* market_for_locale(Store store, std::string_view locale);

// The store's listing locale that `locale` names, spelled as the store writes it ("en-gb" gives
// "en-GB"): same length, letters compared without regard to ASCII case, nothing trimmed or
// rewritten. None for a locale the store does not accept as a listing language.
std::optional<std::string_view> store_listing_locale(Store store, std::string_view locale);

// Every listing locale of the store, in the order of its locale table (48 on Google Play, 50 on the
// App Store).
std::vector<std::string_view> store_listing_locales(Store store);

enum class AdsAvailability : std::uint8_t { available, approval_required, suspended, unsupported };

// Whether Apple Ads can run in a country (trimmed, ASCII case ignored). Russia is suspended and
// China needs Apple's approval; other countries are available when Apple lists them.
AdsAvailability apple_ads_storefront_status(std::string_view country);

// Minor-unit digits of a currency code (trimmed, ASCII case ignored): 0 for the zero-decimal
// currencies (JPY, KRW, VND, CLP, PYG, UGX, ISK), 2 for every other text.
int currency_decimals(std::string_view currency);

}  // namespace vorlaquin::rules
