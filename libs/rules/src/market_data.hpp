// Bundled market tables shared by the catalogue and the locale lookups.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/base/store.hpp"

namespace vorlaquin::rules::detail {

struct LocaleCountry {
    std::string locale;
    std::string country;
};

// The store's listing locales with the country whose search each serves, in lookup order
// (data/markets/locales.json); read once.
const std::vector<LocaleCountry>& locale_countries(Store store);

// The text before the first "-" or "_", trimmed of Unicode white space, ASCII lower case. Unlike
// the general locale-language rule it keeps "nb" and "nn" as they are: the catalogue must see that
// no App Store locale is written "nb".
std::string language_subtag(std::string_view locale);

}  // namespace vorlaquin::rules::detail
