#include "vorlaquin/rules/store_locales.hpp"

#include <gtest/gtest.h>

#include "market_data.hpp"

namespace vorlaquin::rules {
namespace {

TEST(MarketForLocale, MapsEachStoresLocalesToTheirMarket) {
    struct Case {
        Store store;
        std::string_view locale;
        const char* country;  // nullptr: no market
    };
    const Case cases[] = {
        {Store::google, "zh-CN", "sg"},      {Store::apple, "zh-Hans", "cn"},
        {Store::google, "es-419", "mx"},     {Store::google, "iw-IL", "il"},
        {Store::apple, "he", "il"},          {Store::google, "es_US", "us"},
        {Store::apple, "en_us", "us"},       {Store::apple, " EN-US ", "us"},
        {Store::apple, "ca", "es"},          {Store::google, "fil", "ph"},
        {Store::apple, "ja", "jp"},          {Store::google, "ja", nullptr},
        {Store::google, "ja-JP", "jp"},      {Store::apple, "zh-CN", nullptr},
        {Store::google, "zh-Hans", nullptr}, {Store::apple, "", nullptr},
        {Store::apple, "en", nullptr},       {Store::apple, "fr-CA", "ca"},
        {Store::google, "ur", "pk"},         {Store::apple, "ur-PK", "pk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(store_wire_name(c.store)) + " '" + std::string(c.locale) + "'");
        const MarketInfo* market = market_for_locale(c.store, c.locale);
        if (c.country == nullptr) {
            EXPECT_EQ(market, nullptr);
        } else {
            ASSERT_NE(market, nullptr);
            EXPECT_EQ(market->country, c.country);
            EXPECT_EQ(market, find_market(c.store, c.country));
        }
    }
}

TEST(MarketForLocale, EveryTableRowLeadsToACatalogueMarket) {
    EXPECT_EQ(detail::locale_countries(Store::apple).size(), 50u);
    EXPECT_EQ(detail::locale_countries(Store::google).size(), 48u);
    for (Store store : {Store::apple, Store::google}) {
        for (const auto& row : detail::locale_countries(store)) {
            SCOPED_TRACE(std::string(store_wire_name(store)) + " " + row.locale);
            const MarketInfo* market = market_for_locale(store, row.locale);
            ASSERT_NE(market, nullptr);
            EXPECT_EQ(market->country, row.country);
        }
    }
}

TEST(StoreListingLocale, GivesTheStoresSpellingOfAnExactLocale) {
    struct Case {
        Store store;
        std::string_view locale;
        std::optional<std::string_view> spelled;
    };
    const Case cases[] = {
        {Store::apple, "en-gb", "en-GB"},
        {Store::apple, "DE-de", "de-DE"},
        {Store::apple, "zh-hans", "zh-Hans"},
        {Store::google, "iw-il", "iw-IL"},
        {Store::google, "fil", "fil"},
        {Store::apple, "en_GB", std::nullopt},
        {Store::apple, " en-GB", std::nullopt},
        {Store::apple, "iw-IL", std::nullopt},
        {Store::google, "zh-Hans", std::nullopt},
        {Store::apple, "", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(store_listing_locale(c.store, c.locale), c.spelled) << c.locale;
    }
}

TEST(AppleAdsStorefrontStatus, DecidesRussiaAndChinaFirst) {
    const std::pair<std::string_view, AdsAvailability> cases[] = {
        {"RU", AdsAvailability::suspended},         {"Ru", AdsAvailability::suspended},
        {" Ru ", AdsAvailability::suspended},       {" ru\t", AdsAvailability::suspended},
        {"cn", AdsAvailability::approval_required}, {"CN", AdsAvailability::approval_required},
        {"de", AdsAvailability::available},         {" US", AdsAvailability::available},
        {"uz", AdsAvailability::available},         {"xx", AdsAvailability::unsupported},
        {"af", AdsAvailability::unsupported},       {"", AdsAvailability::unsupported},
        {"deu", AdsAvailability::unsupported},
    };
    for (const auto& [code, expected] : cases) {
        EXPECT_EQ(apple_ads_storefront_status(code), expected) << "'" << code << "'";
    }
}

TEST(StoreListingLocales, EachStoresTableInOrder) {
    const auto play = store_listing_locales(Store::google);
    ASSERT_EQ(play.size(), 48u);
    EXPECT_EQ(play.front(), "ar");
    EXPECT_EQ(play.back(), "zh-TW");
    const auto apple = store_listing_locales(Store::apple);
    ASSERT_EQ(apple.size(), 50u);
    EXPECT_EQ(apple.front(), "ar-SA");
    EXPECT_EQ(apple.back(), "vi");
}

TEST(CurrencyDecimals, ZeroOnlyForTheZeroDecimalCodes) {
    const std::pair<std::string_view, int> cases[] = {
        {"jpy", 0}, {"JPY", 0}, {" krw ", 0}, {"VND", 0},  {"clp", 0}, {"PYG", 0}, {"UGX", 0},
        {"isk", 0}, {"USD", 2}, {"eur", 2},   {"JPYX", 2}, {"", 2},    {"JP", 2},  {"J P Y", 2},
    };
    for (const auto& [code, expected] : cases) {
        EXPECT_EQ(currency_decimals(code), expected) << "'" << code << "'";
    }
}

}  // namespace
}  // namespace vorlaquin::rules
