// The asset library's side of an upload: the kinds of image App Store Connect keeps in an app's
// asset library (product page header, search result image, iPhone Duo screenshots), the local
// check of a batch of such sets, and the reading of Apple's reference data that says where the
// images of a set go (`lookup_placement_spec`).
//
// Pure functions over borrowed data; safe on any thread. Failures are InvalidInput errors.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/result.hpp"
#include "vorlaquin/console-apple/error.hpp"
#include "vorlaquin/console-apple/screenshots.hpp"

namespace vorlaquin::console_apple {

enum class AssetKind : std::uint8_t { Header = 0, SearchResult = 1, IphoneDuo = 2 };

// "product page header", "search result image", "iPhone Duo screenshots".
std::string_view asset_kind_label(AssetKind kind);
// "header", "search-result", "iphone-duo": the kind's part of a reference name.
std::string_view asset_kind_slug(AssetKind kind);
// The most images a set of the kind holds: 1, 1, 10.
std::size_t asset_kind_image_limit(AssetKind kind);
// "PRODUCT_PAGE_HEADER_ASSET", "APP_STORE_SEARCH_RESULTS_ASSET", "APP_SCREENSHOT".
std::string_view asset_kind_placement_type(AssetKind kind);
// "CREATIVE_ASSETS" for the header and the search result image, else
// "APP_SCREENSHOTS_AND_PREVIEWS".
std::string_view asset_kind_default_category(AssetKind kind);

struct AssetSetUpload {
    std::string locale;  // as the caller gives it
    std::vector<ScreenshotImage> images;
    AssetKind kind = AssetKind::Header;
};

// Whether the kind takes an image of this size (header 3840×1646; search result 1920 to 3840 wide
// at 3:2; iPhone Duo 1398×2034 or 2007×2853, either way round).
bool asset_kind_takes(AssetKind kind, PixelSize size);

Result<void, AscError> check_asset_sets(const std::vector<AssetSetUpload>& sets);

// Where the images of one set go.
struct PlacementSpec {
    std::string placement_group;
    std::string category;
    std::string placement_type;
    std::uint64_t max_count = 0;
    friend bool operator==(const PlacementSpec&, const PlacementSpec&) = default;
};

// Reads the catalogue (the attributes of Apple's asset-library reference data) for a set of the
// kind whose first image has this size, unturned. Fails with "App Store Connect does not take the
// {label} on app versions through its API ({reason}); add it in App Store Connect".
Result<PlacementSpec, AscError> lookup_placement_spec(const nlohmann::json& catalogue,
                                                      AssetKind kind, std::uint32_t width,
                                                      std::uint32_t height);

}  // namespace vorlaquin::console_apple
