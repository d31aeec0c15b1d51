// One store app as a search result or a lookup shows it: the record the store clients produce and
// the rules, the database and the engine read. A plain value; its JSON form lives with its stored
// documents.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "vorlaquin/base/store.hpp"

namespace vorlaquin {

struct AppSummary {
    Store store = Store::apple;
    std::string id;  // the App Store numeric id in decimal, or the Google Play package name
    std::string name;
    std::optional<std::string> subtitle;
    std::optional<std::string> developer;
    std::optional<std::string> icon_url;
    std::optional<std::string> store_url;
    std::optional<std::string> genre;
    std::uint64_t rating_count = 0;  // 0 when unknown
    std::optional<float> rating;
    std::optional<std::uint64_t> installs;

    bool operator==(const AppSummary&) const = default;
};

}  // namespace vorlaquin
