// The built-in market catalogue: for each store, the countries the system knows, with their display
// name, region, App Store storefront and language identifiers, search language, indexed listing
// locales and market figures. 175 App Store markets and 53 Google Play markets, read from the
// bundled data (data/markets/) once per store on first use and never changed afterwards.
//
// Every function here may be called from any thread; concurrent first callers wait for one build.
// Pointers and references into a catalogue stay valid for the life of the process.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/store.hpp"

namespace vorlaquin::rules {

enum class Region : std::uint8_t { europe, americas, asia_pacific, middle_east_africa };

// "europe", "americas", "asia_pacific", "middle_east_africa".
std::string_view region_wire_name(Region region);

// One catalogue entry. Field names are the wire names of the market list.
struct MarketInfo {
    std::string country;  // lower-case ISO 3166 alpha-2 ("xk" for Kosovo)
    std::string name;     // English display name
    Region region = Region::europe;
    Store store = Store::apple;
    std::optional<std::uint32_t> appleStorefrontId;  // every App Store entry; none on Google Play
    std::optional<std::uint32_t> appleLanguageId;    // App Store only, where one is known
    std::string searchLanguage;                      // "en", "pt-BR", "zh-Hans", "nb"
    std::vector<std::string> listingLocales;         // indexed listing locales, in order
    bool englishSearch = false;
    // App Store only: "en-GB" when the search language has no listing locale of its own here or
    // in the App Store at all; none otherwise.
    std::optional<std::string> keywordLocale;
    bool featured = false;
    // Market figures; absent where the bundled statistics do not know them.
    std::optional<double> populationM;
    std::optional<double> smartphoneUsersM;
    std::optional<double> platformSharePct;  // fraction 0..1: iOS share or Android share by store
    std::optional<double> gdpPppPerCapita;   // US dollars at purchasing-power parity
    double accessPct = 1.0;                  // fraction 0..1 of paying users that can be reached
    std::optional<std::string> accessNote;
};

// The wire form: the fields above under their own names, absent values as null.
void to_json(nlohmann::json& out, const MarketInfo& market);

// The entry of `country` in the store's catalogue, or nullptr. The country is trimmed of Unicode
// white space and its ASCII letters lower-cased before an exact comparison.
const MarketInfo* find_market(Store store, std::string_view country);

// The whole catalogue of a store, in catalogue order.
const std::vector<MarketInfo>& market_catalogue(Store store);

// Whether one of the 50 App Store listing locales has the language of `language` (both compared
// by their language subtag: the text before the first "-" or "_", trimmed, ASCII lower case).
bool has_app_store_locale(std::string_view language);

}  // namespace vorlaquin::rules
