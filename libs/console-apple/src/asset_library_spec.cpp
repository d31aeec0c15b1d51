#include "vorlaquin/console-apple/asset_library_spec.hpp"

#include <algorithm>
#include <optional>

#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::console_apple {

namespace {

struct AssetKindRow {
    std::string_view label;
    std::string_view slug;
    std::size_t image_limit;
    std::string_view placement_type;
    std::string_view default_category;
};

const AssetKindRow& kind_row(AssetKind kind) {
    static const AssetKindRow rows[] = {
        {"product page header", "header", 1, "PRODUCT_PAGE_HEADER_ASSET", "CREATIVE_ASSETS"},
        {"search result image", "search-result", 1, "APP_STORE_SEARCH_RESULTS_ASSET",
         "CREATIVE_ASSETS"},
        {"iPhone Duo screenshots", "iphone-duo", 10, "APP_SCREENSHOT",
         "APP_SCREENSHOTS_AND_PREVIEWS"},
    };
    return rows[static_cast<std::size_t>(kind)];
}

std::optional<std::string> asset_image_problem(const ScreenshotImage& image, AssetKind kind) {
    if (trim_unicode(image.file_name).empty() || image.bytes.empty()) {
        return "every image needs a file name and data";
    }
    const auto header = read_png_header(image.bytes);
    if (!header) return image.file_name + " is not a PNG";
    if (header->has_alpha()) {
        return image.file_name +
               " has an alpha channel; App Store Connect refuses transparent images";
    }
    if (!asset_kind_takes(kind, header->size)) {
        return image.file_name + " is " + std::to_string(header->size.width) + "×" +
               std::to_string(header->size.height) +
               ", not a size App Store Connect takes for the " +
               std::string(asset_kind_label(kind));
    }
    return std::nullopt;
}

// Catalogue readers: a member of another type reads as absent, an absent array as empty.
const Json* member(const Json& object, std::string_view name) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

const Json& array_member(const Json& object, std::string_view name) {
    static const Json kEmpty = Json::array();
    const Json* found = member(object, name);
    return found != nullptr && found->is_array() ? *found : kEmpty;
}

std::optional<std::string> string_member(const Json& object, std::string_view name) {
    const Json* found = member(object, name);
    if (found == nullptr || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

std::optional<std::uint64_t> count_member(const Json& object, std::string_view name) {
    const Json* found = member(object, name);
    if (found == nullptr) return std::nullopt;
    if (found->is_number_unsigned()) return found->get<std::uint64_t>();
    if (found->is_number_integer() && found->get<std::int64_t>() >= 0) {
        return static_cast<std::uint64_t>(found->get<std::int64_t>());
    }
    return std::nullopt;
}

// The first object of the array whose string member `key` equals `value`.
const Json* first_with(const Json& array, std::string_view key, std::string_view value) {
    for (const auto& item : array) {
        if (item.is_object() && string_member(item, key) == value) return &item;
    }
    return nullptr;
}

bool placement_group_id_ok(std::string_view id) {
    if (id.empty()) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_';
    });
}

bool spec_takes(const Json& catalogue, const Json& spec_ids, std::uint32_t width,
                std::uint32_t height) {
    for (const auto& spec : array_member(catalogue, "imageSpecs")) {
        if (!spec.is_object()) continue;
        const std::string spec_id = string_member(spec, "specId").value_or("");
        const bool listed = std::any_of(spec_ids.begin(), spec_ids.end(), [&](const Json& id) {
            return id.is_string() && id.get_ref<const std::string&>() == spec_id;
        });
        if (!listed) continue;
        const Json* dimensions = member(spec, "dimensions");
        if (dimensions == nullptr || !dimensions->is_object()) continue;
        const auto min_w = count_member(*dimensions, "minWidth");
        const auto max_w = count_member(*dimensions, "maxWidth");
        const auto min_h = count_member(*dimensions, "minHeight");
        const auto max_h = count_member(*dimensions, "maxHeight");
        if (!min_w || !max_w || !min_h || !max_h) continue;
        if (*min_w <= width && width <= *max_w && *min_h <= height && height <= *max_h) {
            return true;
        }
    }
    return false;
}

int platform_rank(std::string_view platform) {
    if (platform == "IPHONE_APP_STORE") return 0;
    if (platform == "ANY") return 1;
    return 2;
}

}  // namespace

std::string_view asset_kind_label(AssetKind kind) {
    return kind_row(kind).label;
}
std::string_view asset_kind_slug(AssetKind kind) {
    return kind_row(kind).slug;
}
std::size_t asset_kind_image_limit(AssetKind kind) {
    return kind_row(kind).image_limit;
}
std::string_view asset_kind_placement_type(AssetKind kind) {
    return kind_row(kind).placement_type;
}
std::string_view asset_kind_default_category(AssetKind kind) {
    return kind_row(kind).default_category;
}

bool asset_kind_takes(AssetKind kind, PixelSize size) {
    switch (kind) {
        case AssetKind::Header:
            return size == PixelSize{3840, 1646};
        case AssetKind::SearchResult:
            return size.width >= 1920 && size.width <= 3840 &&
                   std::uint64_t{2} * size.width == std::uint64_t{3} * size.height;
        case AssetKind::IphoneDuo:
            return size == PixelSize{1398, 2034} || size == PixelSize{2034, 1398} ||
                   size == PixelSize{2007, 2853} || size == PixelSize{2853, 2007};
    }
    return false;
}

Result<void, AscError> check_asset_sets(const std::vector<AssetSetUpload>& sets) {
    for (std::size_t i = 0; i < sets.size(); ++i) {
        const AssetSetUpload& set = sets[i];
        const std::string label = set.locale + " " + std::string(asset_kind_label(set.kind));
        if (trim_unicode(set.locale).empty()) {
            return unexpected(
                AscError::invalid_input("asset upload " + std::to_string(i) + ": locale is empty"));
        }
        const std::size_t limit = asset_kind_image_limit(set.kind);
        if (set.images.empty() || set.images.size() > limit) {
            return unexpected(AscError::invalid_input(label + ": needs 1 to " +
                                                      std::to_string(limit) + " images, got " +
                                                      std::to_string(set.images.size())));
        }
        for (const ScreenshotImage& image : set.images) {
            if (auto problem = asset_image_problem(image, set.kind)) {
                return unexpected(AscError::invalid_input(label + ": " + *problem));
            }
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (sets[j].kind == set.kind &&
                iequals_ascii(trim_unicode(sets[j].locale), trim_unicode(set.locale))) {
                return unexpected(AscError::invalid_input(label + ": listed twice"));
            }
        }
    }
    return {};
}

Result<PlacementSpec, AscError> lookup_placement_spec(const Json& catalogue, AssetKind kind,
                                                      std::uint32_t width, std::uint32_t height) {
    const std::string_view type_id = asset_kind_placement_type(kind);
    auto refuse = [&](const std::string& reason) {
        return unexpected(AscError::invalid_input(
            "App Store Connect does not take the " + std::string(asset_kind_label(kind)) +
            " on app versions through its API (" + reason + "); add it in App Store Connect"));
    };
    const Json* feature =
        first_with(array_member(catalogue, "features"), "featureId", "APP_STORE_VERSIONS");
    if (!catalogue.is_object() || feature == nullptr) {
        return refuse("no App Store version feature in the catalog");
    }
    const Json* policy =
        first_with(array_member(*feature, "placementPolicies"), "placementType", type_id);
    if (policy == nullptr) return refuse("no placement policy for versions");
    const Json* placement_type =
        first_with(array_member(catalogue, "placementTypes"), "placementTypeId", type_id);
    if (placement_type == nullptr) return refuse("placement type not in the catalog");

    const Json& profile_groups = array_member(catalogue, "placementProfileGroups");
    struct Candidate {
        std::string group;
        std::string platform;
    };
    std::vector<Candidate> candidates;
    for (const auto& mapping : array_member(*placement_type, "specMappings")) {
        if (!mapping.is_object()) continue;
        const auto group = string_member(mapping, "placementGroupId");
        if (!group || !placement_group_id_ok(*group)) continue;
        if (!spec_takes(catalogue, array_member(mapping, "specs"), width, height)) continue;
        const Json* profile = first_with(profile_groups, "placementProfileGroupId", *group);
        if (kind == AssetKind::IphoneDuo &&
            (profile == nullptr || string_member(*profile, "displayClassId") != "IPHONE_DUO")) {
            continue;
        }
        candidates.push_back(
            {*group, profile == nullptr ? "" : string_member(*profile, "platform").value_or("")});
    }
    if (candidates.empty()) {
        return refuse("no placement group takes " + std::to_string(width) + "×" +
                      std::to_string(height));
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) {
                         const int ra = platform_rank(a.platform);
                         const int rb = platform_rank(b.platform);
                         if (ra != rb) return ra < rb;
                         return a.group < b.group;
                     });

    PlacementSpec spec;
    spec.placement_group = candidates.front().group;
    spec.placement_type = std::string(type_id);
    spec.max_count = asset_kind_image_limit(kind);
    for (const auto& limit : array_member(*policy, "groupLimits")) {
        if (!limit.is_object()) continue;
        const Json& ids = array_member(limit, "groupIds");
        const bool names_group = std::any_of(ids.begin(), ids.end(), [&](const Json& id) {
            return id.is_string() && id.get_ref<const std::string&>() == spec.placement_group;
        });
        if (!names_group) continue;
        if (auto max = count_member(limit, "maxCount")) spec.max_count = *max;
        break;
    }
    const std::string_view fallback = asset_kind_default_category(kind);
    std::vector<std::string> accepted;
    for (const auto& category : array_member(*placement_type, "acceptsAssetCategories")) {
        if (category.is_string()) accepted.push_back(category.get<std::string>());
    }
    if (accepted.empty() ||
        std::find(accepted.begin(), accepted.end(), fallback) != accepted.end()) {
        spec.category = std::string(fallback);
    } else {
        spec.category = accepted.front();
    }
    return spec;
}

}  // namespace vorlaquin::console_apple
