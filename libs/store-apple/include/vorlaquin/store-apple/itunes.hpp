// Readers of the iTunes lookup and search answers ({"results": [items]}). Items of another kind
// than software and items without a trackId are skipped; a member of the wrong JSON type, or one
// given twice, makes the whole answer unreadable (Parse, context "itunes lookup/search").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vorlaquin/base/app_summary.hpp"
#include "vorlaquin/store-apple/client.hpp"

namespace vorlaquin::store_apple {

struct LookupFacts {
    std::string id;
    std::optional<std::string> release_date;
    std::optional<std::string> current_version_release_date;
    std::optional<std::string> version;
    std::optional<std::string> formatted_price;
    std::uint64_t rating_count = 0;
    friend bool operator==(const LookupFacts&, const LookupFacts&) = default;
};

struct ScreenshotLists {
    std::vector<std::string> iphone;  // screenshotUrls
    std::vector<std::string> ipad;    // ipadScreenshotUrls
};

// Items with a trackName, as app records (icon resized to 128x128, store link without query).
Result<std::vector<AppSummary>, AppStoreError> parse_itunes_summaries(std::string_view body);
Result<std::vector<LookupFacts>, AppStoreError> parse_lookup_apps(std::string_view body);
// The screenshot lists of the first item whose id text equals `app_id` byte for byte.
Result<std::optional<ScreenshotLists>, AppStoreError> find_lookup_app(std::string_view body,
                                                                      std::string_view app_id);

// ".../512x512bb.jpg" -> ".../128x128bb.jpg"; anything not of that shape unchanged.
std::string resize_artwork_128(std::string_view url);

}  // namespace vorlaquin::store_apple
