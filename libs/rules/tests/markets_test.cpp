#include "vorlaquin/rules/markets.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace vorlaquin::rules {
namespace {

std::vector<std::string> words(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::vector<std::string> out;
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

std::vector<std::string> countries_where(Store store, bool (*pred)(const MarketInfo&)) {
    std::vector<std::string> out;
    for (const auto& market : market_catalogue(store)) {
        if (pred(market)) out.push_back(market.country);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> sorted_words(std::string_view text) {
    auto out = words(text);
    std::sort(out.begin(), out.end());
    return out;
}

TEST(FindMarket, NormalisesTheCountryText) {
    struct Case {
        Store store;
        std::string_view text;
        const char* expected;  // nullptr: not found
    };
    const Case cases[] = {
        {Store::apple, " US ", "us"},         {Store::apple, "uS", "us"},
        {Store::apple, "\xC2\xA0gb\t", "gb"}, {Store::google, "DE", "de"},
        {Store::apple, "usa", nullptr},       {Store::apple, "", nullptr},
        {Store::apple, "   ", nullptr},       {Store::google, "cn", nullptr},
        {Store::google, "af", nullptr},       {Store::apple, "u s", nullptr},
    };
    for (const auto& c : cases) {
        const MarketInfo* market = find_market(c.store, c.text);
        if (c.expected == nullptr) {
            EXPECT_EQ(market, nullptr) << "'" << c.text << "'";
        } else {
            ASSERT_NE(market, nullptr) << "'" << c.text << "'";
            EXPECT_EQ(market->country, c.expected);
            EXPECT_EQ(market->store, c.store);
        }
    }
    EXPECT_EQ(find_market(Store::apple, " US ")->name, "United States");
}

TEST(FindMarket, ReturnsTheSharedCatalogueEntry) {
    const MarketInfo* first = find_market(Store::apple, "fr");
    EXPECT_EQ(first, find_market(Store::apple, "FR"));
    EXPECT_EQ(first, &market_catalogue(Store::apple)[9]);
}

TEST(MarketCatalogue, ConcurrentCallersSeeOneCatalogue) {
    std::vector<std::future<const MarketInfo*>> calls;
    for (int i = 0; i < 8; ++i) {
        calls.push_back(
            std::async(std::launch::async, [] { return find_market(Store::google, "jp"); }));
    }
    const MarketInfo* expected = &market_catalogue(Store::google)[43];
    for (auto& call : calls) EXPECT_EQ(call.get(), expected);
}

TEST(MarketCatalogue, SizesAndOrderFollowTheRows) {
    const auto& apple = market_catalogue(Store::apple);
    const auto& google = market_catalogue(Store::google);
    ASSERT_EQ(apple.size(), 175u);
    ASSERT_EQ(google.size(), 53u);
    EXPECT_EQ(apple.front().country, "us");
    EXPECT_EQ(apple[54].country, "af");
    EXPECT_EQ(apple.back().country, "zw");
    EXPECT_EQ(google.front().country, "us");
    EXPECT_EQ(google[40].country, "sg");
    EXPECT_EQ(google.back().country, "pk");
    // Google Play lists its markets in the same order as the first App Store rows.
    std::vector<std::string> apple_head;
    for (const auto& m : apple) {
        if (find_market(Store::google, m.country)) apple_head.push_back(m.country);
    }
    std::vector<std::string> google_order;
    for (const auto& m : google) google_order.push_back(m.country);
    EXPECT_EQ(apple_head, google_order);
}

TEST(MarketCatalogue, EveryEntryIsWellFormed) {
    for (Store store : {Store::apple, Store::google}) {
        std::set<std::string> seen;
        for (const MarketInfo& m : market_catalogue(store)) {
            SCOPED_TRACE(std::string(store_wire_name(store)) + " " + m.country);
            EXPECT_TRUE(m.country.size() == 2 &&
                        std::all_of(m.country.begin(), m.country.end(),
                                    [](char c) { return c >= 'a' && c <= 'z'; }));
            EXPECT_TRUE(seen.insert(m.country).second) << "duplicate";
            EXPECT_EQ(m.store, store);
            EXPECT_FALSE(m.name.empty());
            EXPECT_FALSE(m.searchLanguage.empty());
            EXPECT_FALSE(m.listingLocales.empty());
            for (const auto& locale : m.listingLocales) EXPECT_FALSE(locale.empty());
            EXPECT_GE(m.accessPct, 0.0);
            EXPECT_LE(m.accessPct, 1.0);
            EXPECT_EQ(m.accessNote.has_value(), m.accessPct < 1.0);
            for (auto figure : {m.populationM, m.smartphoneUsersM, m.gdpPppPerCapita}) {
                if (figure) {
                    EXPECT_GT(*figure, 0.0);
                }
            }
            if (m.smartphoneUsersM && m.populationM) {
                EXPECT_LE(*m.smartphoneUsersM, *m.populationM);
            }
            if (m.platformSharePct) {
                EXPECT_GT(*m.platformSharePct, 0.0);
                EXPECT_LT(*m.platformSharePct, 1.0);
            }
            if (store == Store::apple) {
                ASSERT_TRUE(m.appleStorefrontId.has_value());
                EXPECT_GE(*m.appleStorefrontId, 143441u);
                EXPECT_LE(*m.appleStorefrontId, 143699u);
            } else {
                EXPECT_FALSE(m.appleStorefrontId.has_value());
                EXPECT_FALSE(m.appleLanguageId.has_value());
                EXPECT_FALSE(m.keywordLocale.has_value());
            }
        }
    }
    std::set<std::uint32_t> storefronts;
    for (const auto& m : market_catalogue(Store::apple)) storefronts.insert(*m.appleStorefrontId);
    EXPECT_EQ(storefronts.size(), 175u);
}

TEST(MarketCatalogue, TellingRows) {
    const MarketInfo& us = *find_market(Store::apple, "us");
    EXPECT_EQ(us.appleStorefrontId, 143441u);
    EXPECT_EQ(us.appleLanguageId, 1u);
    EXPECT_EQ(us.searchLanguage, "en");
    EXPECT_EQ(us.listingLocales,
              (std::vector<std::string>{"en-US", "es-MX", "zh-Hans", "zh-Hant", "fr-FR", "ko",
                                        "pt-BR", "ru", "vi", "ar-SA"}));
    EXPECT_EQ(us.region, Region::americas);
    EXPECT_TRUE(us.englishSearch);
    EXPECT_TRUE(us.featured);
    EXPECT_EQ(us.populationM, 335.0);
    EXPECT_EQ(us.smartphoneUsersM, 290.0);
    EXPECT_EQ(us.platformSharePct, 0.57);
    EXPECT_EQ(us.gdpPppPerCapita, 85000.0);
    EXPECT_EQ(us.accessPct, 1.0);
    EXPECT_EQ(find_market(Store::google, "us")->platformSharePct, 0.43);
    EXPECT_EQ(find_market(Store::google, "us")->listingLocales,
              (std::vector<std::string>{"en-US", "es-US"}));

    const MarketInfo& be = *find_market(Store::apple, "be");
    EXPECT_EQ(be.appleStorefrontId, 143446u);
    EXPECT_FALSE(be.appleLanguageId.has_value());
    EXPECT_FALSE(be.keywordLocale.has_value());
    EXPECT_EQ(find_market(Store::apple, "ca")->appleLanguageId, 6u);
    EXPECT_EQ(find_market(Store::apple, "ch")->appleLanguageId, 4u);
    EXPECT_EQ(find_market(Store::google, "ch")->listingLocales,
              (std::vector<std::string>{"de-DE", "fr-FR", "it-IT", "en-US"}));

    const MarketInfo& no = *find_market(Store::apple, "no");
    EXPECT_EQ(no.searchLanguage, "nb");
    EXPECT_EQ(no.keywordLocale, "en-GB");
    EXPECT_EQ(find_market(Store::google, "no")->searchLanguage, "no");

    const MarketInfo& cn = *find_market(Store::apple, "cn");
    EXPECT_EQ(cn.appleLanguageId, 19u);
    EXPECT_EQ(cn.searchLanguage, "zh-Hans");
    EXPECT_EQ(cn.accessPct, 0.5);
    EXPECT_EQ(cn.accessNote,
              "Requires an ICP filing and local compliance; Google Play is not available");
    EXPECT_EQ(find_market(Store::apple, "ru")->accessPct, 0.1);
    EXPECT_EQ(find_market(Store::google, "in")->accessPct, 0.6);
    EXPECT_EQ(find_market(Store::google, "in")->platformSharePct, 0.95);
    EXPECT_EQ(find_market(Store::apple, "xk")->name, "Kosovo");
    EXPECT_EQ(find_market(Store::apple, "ci")->name, "C\xC3\xB4te d'Ivoire");
    EXPECT_EQ(find_market(Store::apple, "af")->region, Region::asia_pacific);
    EXPECT_EQ(find_market(Store::apple, "za")->region, Region::middle_east_africa);
}

TEST(MarketCatalogue, KeywordLocaleFallsBackToBritishEnglish) {
    const auto expected = sorted_words(
        "no af al ao am az by ba bn bg kh cv ee ge gw is kz xk kg la lv lt md mn me mz mm np mk rs "
        "st tj tz tm uz");
    EXPECT_EQ(countries_where(Store::apple,
                              [](const MarketInfo& m) { return m.keywordLocale.has_value(); }),
              expected);
    for (const auto& m : market_catalogue(Store::apple)) {
        if (m.keywordLocale) {
            EXPECT_EQ(*m.keywordLocale, "en-GB") << m.country;
        }
    }
}

TEST(MarketCatalogue, FlagsMatchTheirLists) {
    EXPECT_EQ(countries_where(Store::apple, [](const MarketInfo& m) { return m.featured; }),
              sorted_words("us gb ca au nz ie de at ch fr be nl it es pt se no dk fi pl tr ru sa "
                           "ae in id sg hk tw cn jp kr br mx"));
    EXPECT_EQ(countries_where(Store::google, [](const MarketInfo& m) { return m.featured; }),
              sorted_words("us gb ca au de at ch fr nl it es se pl tr ru sa ae in id th vn ph tw "
                           "jp kr br mx"));
    EXPECT_EQ(countries_where(Store::google, [](const MarketInfo& m) { return m.englishSearch; }),
              sorted_words("us gb ca au nz ie in ph sg za ng pk"));
    EXPECT_EQ(countries_where(Store::apple,
                              [](const MarketInfo& m) { return m.appleLanguageId.has_value(); }),
              sorted_words("us gb ca au nz ie de at ch fr nl it es pt se ru in ph sg hk tw cn jp "
                           "kr za ng br mx ar cl co pk"));
    EXPECT_EQ(
        countries_where(Store::apple, [](const MarketInfo& m) { return m.englishSearch; }).size(),
        57u);
}

TEST(HasAppStoreLocale, ComparesLanguageSubtags) {
    const std::pair<std::string_view, bool> cases[] = {
        {"en", true},  {"en-US", true}, {"pt_BR", true}, {" ZH-hant ", true}, {"no", true},
        {"nb", false}, {"fa", false},   {"", false},     {"sq", false},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(has_app_store_locale(text), expected) << "'" << text << "'";
    }
}

TEST(MarketInfoJson, UsesTheWireNames) {
    nlohmann::json us = *find_market(Store::apple, "us");
    EXPECT_EQ(us["appleStorefrontId"], 143441);
    EXPECT_EQ(us["store"], "apple");
    EXPECT_EQ(us["region"], "americas");
    EXPECT_TRUE(us["keywordLocale"].is_null());
    EXPECT_EQ(us["platformSharePct"], 0.57);
    nlohmann::json no = *find_market(Store::google, "no");
    EXPECT_TRUE(no["appleStorefrontId"].is_null());
    EXPECT_EQ(no["searchLanguage"], "no");
    EXPECT_EQ(no["store"], "google");
    EXPECT_EQ(no.size(), 17u);
}

}  // namespace
}  // namespace vorlaquin::rules
