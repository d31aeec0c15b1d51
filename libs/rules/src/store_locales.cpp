#include "vorlaquin/rules/store_locales.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "market_data.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::rules {
namespace {

// The countries where Apple Ads runs (Russia and China are decided before this list is read).
constexpr std::array<std::string_view, 91> kAppleAdsStorefronts = {
    "dz", "am", "bh", "eg", "gh", "in", "iq", "il", "jo", "ke", "kw", "lb", "ma", "om", "pk", "qa",
    "sa", "za", "ae", "au", "kh", "cn", "hk", "id", "jp", "mo", "my", "mn", "np", "nz", "ph", "sg",
    "kr", "lk", "tw", "th", "vn", "al", "at", "az", "be", "bg", "hr", "cy", "cz", "dk", "ee", "fi",
    "fr", "de", "gr", "hu", "is", "ie", "it", "kz", "kg", "lv", "lu", "nl", "no", "pl", "pt", "ro",
    "ru", "sk", "si", "es", "se", "ch", "tr", "gb", "ua", "uz", "ar", "bo", "br", "cl", "co", "cr",
    "do", "ec", "sv", "gt", "hn", "mx", "pa", "py", "pe", "ca", "us"};

constexpr std::array<std::string_view, 7> kZeroDecimalCurrencies = {"JPY", "KRW", "VND", "CLP",
                                                                    "PYG", "UGX", "ISK"};

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

const MarketInfo* market_for_locale(Store store, std::string_view locale) {
    std::string code(trim_unicode(locale));
    std::replace(code.begin(), code.end(), '_', '-');
    for (const auto& entry : detail::locale_countries(store)) {
        if (iequals_ascii(entry.locale, code)) return find_market(store, entry.country);
    }
    return nullptr;
}

std::optional<std::string_view> store_listing_locale(Store store, std::string_view locale) {
    for (const auto& entry : detail::locale_countries(store)) {
        if (iequals_ascii(entry.locale, locale)) return std::string_view(entry.locale);
    }
    return std::nullopt;
}

std::vector<std::string_view> store_listing_locales(Store store) {
    std::vector<std::string_view> locales;
    for (const auto& entry : detail::locale_countries(store)) locales.push_back(entry.locale);
    return locales;
}

AdsAvailability apple_ads_storefront_status(std::string_view country) {
    const std::string code = ascii_lower(trim_unicode(country));
    if (code == "ru") return AdsAvailability::suspended;
    if (code == "cn") return AdsAvailability::approval_required;
    return contains(kAppleAdsStorefronts, code) ? AdsAvailability::available
                                                : AdsAvailability::unsupported;
}

int currency_decimals(std::string_view currency) {
    std::string code(trim_unicode(currency));
    std::transform(code.begin(), code.end(), code.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return code.size() == 3 && contains(kZeroDecimalCurrencies, code) ? 0 : 2;
}

}  // namespace vorlaquin::rules
