#include "vorlaquin/rules/markets.hpp"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "market_data.hpp"
#include "vorlaquin/base/data_bundle.hpp"
#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::rules {
namespace {

constexpr std::array<std::string_view, 4> kRegionNames = {"europe", "americas", "asia_pacific",
                                                          "middle_east_africa"};

// The bundled file parsed, or an empty object: the data is part of the program and its tests
// check it, so a missing file only leaves the tables empty instead of failing every caller.
Json bundled_json(std::string_view path) {
    auto text = bundled_file(path);
    if (!text) return Json::object();
    auto parsed = parse_json(*text);
    return parsed ? std::move(*parsed) : Json::object();
}

const Json& rows_of(const Json& doc, std::string_view key) {
    static const Json kEmpty = Json::array();
    auto it = doc.find(key);
    return it != doc.end() && it->is_array() ? *it : kEmpty;
}

std::vector<std::string> string_list(const Json& row, std::string_view key) {
    std::vector<std::string> out;
    auto it = row.find(key);
    if (it == row.end() || !it->is_array()) return out;
    for (const auto& item : *it) {
        if (item.is_string()) out.push_back(item.get<std::string>());
    }
    return out;
}

std::optional<std::uint32_t> json_u32(const Json& row, std::string_view key) {
    auto value = json_int(row, key);
    if (!value || *value < 0 || *value > 0xFFFFFFFFLL) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

struct Statistics {
    std::string name;
    std::optional<double> populationM;
    std::optional<double> smartphoneUsersM;
    std::optional<double> iosShare;
    std::optional<double> androidShare;
    std::optional<double> gdpPppPerCapita;
    double accessPct = 1.0;
    std::optional<std::string> accessNote;
};

struct SharedTables {
    std::unordered_map<std::string, Statistics> statistics;
    std::unordered_map<std::string, Region> regions;
};

const SharedTables& shared_tables() {
    static const SharedTables tables = [] {
        SharedTables out;
        const Json statistics = bundled_json("markets/statistics.json");
        for (const auto& row : rows_of(statistics, "markets")) {
            auto country = json_string(row, "country");
            if (!country) continue;
            Statistics stats;
            stats.name = json_string(row, "name").value_or(*country);
            stats.populationM = json_number(row, "populationM");
            stats.smartphoneUsersM = json_number(row, "smartphoneUsersM");
            stats.iosShare = json_number(row, "iosShare");
            stats.androidShare = json_number(row, "androidShare");
            stats.gdpPppPerCapita = json_number(row, "gdpPppPerCapita");
            stats.accessPct = json_number(row, "accessPct").value_or(1.0);
            stats.accessNote = json_string(row, "accessNote");
            out.statistics.emplace(*country, std::move(stats));
        }
        const Json regions = bundled_json("markets/regions.json");
        for (std::size_t i = 0; i < kRegionNames.size(); ++i) {
            for (const auto& code : rows_of(regions, kRegionNames[i])) {
                if (code.is_string()) {
                    out.regions.emplace(code.get<std::string>(), static_cast<Region>(i));
                }
            }
        }
        return out;
    }();
    return tables;
}

// Fills the fields that both stores take from the statistics and region tables.
MarketInfo entry_from_statistics(Store store, const std::string& country, const Statistics& stats,
                                 const SharedTables& tables) {
    MarketInfo market;
    market.country = country;
    market.name = stats.name;
    auto region = tables.regions.find(country);
    market.region = region != tables.regions.end() ? region->second : Region::europe;
    market.store = store;
    market.populationM = stats.populationM;
    market.smartphoneUsersM = stats.smartphoneUsersM;
    market.platformSharePct = store == Store::apple ? stats.iosShare : stats.androidShare;
    market.gdpPppPerCapita = stats.gdpPppPerCapita;
    market.accessPct = stats.accessPct;
    market.accessNote = stats.accessNote;
    return market;
}

bool has_locale_of_language(const std::vector<std::string>& locales, const std::string& language) {
    return std::any_of(locales.begin(), locales.end(), [&](const std::string& locale) {
        return detail::language_subtag(locale) == language;
    });
}

std::vector<MarketInfo> build_apple_catalogue() {
    const SharedTables& tables = shared_tables();
    std::vector<MarketInfo> out;
    const Json rows = bundled_json("markets/apple.json");
    for (const auto& row : rows_of(rows, "markets")) {
        auto country = json_string(row, "country").value_or("");
        auto stats = tables.statistics.find(country);
        // The catalogue ends at the first row without statistics.
        if (stats == tables.statistics.end()) break;
        MarketInfo market = entry_from_statistics(Store::apple, country, stats->second, tables);
        market.appleStorefrontId = json_u32(row, "storefront");
        market.appleLanguageId = json_u32(row, "languageId");
        market.searchLanguage = json_string(row, "searchLanguage").value_or("");
        market.listingLocales = string_list(row, "listingLocales");
        market.englishSearch = json_bool(row, "englishSearch").value_or(false);
        market.featured = json_bool(row, "featured").value_or(false);
        const std::string language = detail::language_subtag(market.searchLanguage);
        if (!has_locale_of_language(market.listingLocales, language) ||
            !has_app_store_locale(language)) {
            market.keywordLocale = "en-GB";
        }
        out.push_back(std::move(market));
    }
    return out;
}

std::vector<MarketInfo> build_google_catalogue() {
    const SharedTables& tables = shared_tables();
    std::vector<MarketInfo> out;
    const Json rows = bundled_json("markets/google.json");
    for (const auto& row : rows_of(rows, "markets")) {
        auto country = json_string(row, "country").value_or("");
        auto stats = tables.statistics.find(country);
        if (stats == tables.statistics.end()) continue;
        MarketInfo market = entry_from_statistics(Store::google, country, stats->second, tables);
        market.searchLanguage = json_string(row, "searchLanguage").value_or("");
        market.listingLocales = string_list(row, "listingLocales");
        market.englishSearch = json_bool(row, "englishSearch").value_or(false);
        market.featured = json_bool(row, "featured").value_or(false);
        out.push_back(std::move(market));
    }
    return out;
}

std::vector<detail::LocaleCountry> read_locale_countries(std::string_view store_key) {
    std::vector<detail::LocaleCountry> out;
    const Json tables = bundled_json("markets/locales.json");
    for (const auto& pair : rows_of(tables, store_key)) {
        if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string()) {
            out.push_back({pair[0].get<std::string>(), pair[1].get<std::string>()});
        }
    }
    return out;
}

template <typename T>
void put_optional(Json& out, const char* key, const std::optional<T>& value) {
    out[key] = value ? Json(*value) : Json(nullptr);
}

}  // namespace

namespace detail {

const std::vector<LocaleCountry>& locale_countries(Store store) {
    static const std::vector<LocaleCountry> apple = read_locale_countries("apple");
    static const std::vector<LocaleCountry> google = read_locale_countries("google");
    return store == Store::google ? google : apple;
}

std::string language_subtag(std::string_view locale) {
    const auto cut = locale.find_first_of("-_");
    return ascii_lower(trim_unicode(locale.substr(0, cut)));
}

}  // namespace detail

std::string_view region_wire_name(Region region) {
    return kRegionNames[static_cast<std::size_t>(region)];
}

void to_json(Json& out, const MarketInfo& market) {
    out = Json::object();
    out["country"] = market.country;
    out["name"] = market.name;
    out["region"] = region_wire_name(market.region);
    out["store"] = store_wire_name(market.store);
    put_optional(out, "appleStorefrontId", market.appleStorefrontId);
    put_optional(out, "appleLanguageId", market.appleLanguageId);
    out["searchLanguage"] = market.searchLanguage;
    out["listingLocales"] = market.listingLocales;
    out["englishSearch"] = market.englishSearch;
    put_optional(out, "keywordLocale", market.keywordLocale);
    out["featured"] = market.featured;
    put_optional(out, "populationM", market.populationM);
    put_optional(out, "smartphoneUsersM", market.smartphoneUsersM);
    put_optional(out, "platformSharePct", market.platformSharePct);
    put_optional(out, "gdpPppPerCapita", market.gdpPppPerCapita);
    out["accessPct"] = market.accessPct;
    put_optional(out, "accessNote", market.accessNote);
}

const std::vector<MarketInfo>& market_catalogue(Store store) {
    // Function-local statics: built once per store, concurrent first callers wait for the build.
    if (store == Store::google) {
        static const std::vector<MarketInfo> google = build_google_catalogue();
        return google;
    }
    static const std::vector<MarketInfo> apple = build_apple_catalogue();
    return apple;
}

const MarketInfo* find_market(Store store, std::string_view country) {
    const std::string code = ascii_lower(trim_unicode(country));
    if (code.empty()) return nullptr;
    for (const MarketInfo& market : market_catalogue(store)) {
        if (market.country == code) return &market;
    }
    return nullptr;
}

bool has_app_store_locale(std::string_view language) {
    const std::string wanted = detail::language_subtag(language);
    const auto& locales = detail::locale_countries(Store::apple);
    return std::any_of(locales.begin(), locales.end(), [&](const detail::LocaleCountry& entry) {
        return detail::language_subtag(entry.locale) == wanted;
    });
}

}  // namespace vorlaquin::rules
