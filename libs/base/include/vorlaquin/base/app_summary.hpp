// One app as a store shows it in a search result list or a lookup: the record the store clients
// produce and the storage, the rules and the views read. A plain value; copies are full copies.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "vorlaquin/base/store.hpp"

namespace vorlaquin {

struct AppSummary {
    Store store = Store::apple;
    std::string id;  // the store id; apps are keyed and matched by it
    std::string name;
    std::optional<std::string> subtitle;
    std::optional<std::string> developer;
    std::optional<std::string> icon_url;
    std::optional<std::string> store_url;
    std::optional<std::string> genre;
    std::uint64_t rating_count = 0;
    std::optional<float> rating;
    std::optional<std::uint64_t> installs;  // Google Play only

    bool operator==(const AppSummary&) const = default;
};

// A full copy of every field, for records that keep a search result beyond its list.
inline AppSummary clone_app_summary(const AppSummary& app) { return app; }

}  // namespace vorlaquin
