#include "vorlaquin/store-apple/itunes.hpp"

#include <algorithm>
#include <array>

#include "records.hpp"

namespace vorlaquin::store_apple {

namespace {

using detail::Record;

constexpr std::string_view kContext = "itunes lookup/search";

constexpr std::array<std::string_view, 18> kItemFields{
    "wrapperType",       "kind",
    "trackId",           "trackName",
    "artistName",        "sellerName",
    "artworkUrl512",     "artworkUrl100",
    "trackViewUrl",      "primaryGenreName",
    "averageUserRating", "userRatingCount",
    "releaseDate",       "currentVersionReleaseDate",
    "version",           "formattedPrice",
    "screenshotUrls",    "ipadScreenshotUrls"};
constexpr std::array<std::string_view, 1> kRootFields{"results"};

struct Item {
    std::optional<std::string> wrapper_type, kind;
    std::optional<std::uint64_t> track_id;
    std::optional<std::string> track_name, artist_name, seller_name, artwork512, artwork100,
        track_view_url, genre;
    std::optional<float> rating;
    std::optional<std::uint64_t> rating_count;
    std::optional<std::string> release_date, current_release_date, version, formatted_price;
    std::vector<std::string> screenshots, ipad_screenshots;

    bool is_software() const {
        return (!wrapper_type || *wrapper_type == "software") &&
               (!kind || kind->find("software") != std::string::npos);
    }
};

Result<Item, std::string> read_item(const Json& value) {
    Record r = VQ_TRY(Record::of(value, kItemFields, "struct Item"));
    Item item;
    item.wrapper_type = VQ_TRY(detail::opt_string(r.get("wrapperType")));
    item.kind = VQ_TRY(detail::opt_string(r.get("kind")));
    item.track_id = VQ_TRY(detail::opt_u64(r.get("trackId")));
    item.track_name = VQ_TRY(detail::opt_string(r.get("trackName")));
    item.artist_name = VQ_TRY(detail::opt_string(r.get("artistName")));
    item.seller_name = VQ_TRY(detail::opt_string(r.get("sellerName")));
    item.artwork512 = VQ_TRY(detail::opt_string(r.get("artworkUrl512")));
    item.artwork100 = VQ_TRY(detail::opt_string(r.get("artworkUrl100")));
    item.track_view_url = VQ_TRY(detail::opt_string(r.get("trackViewUrl")));
    item.genre = VQ_TRY(detail::opt_string(r.get("primaryGenreName")));
    item.rating = VQ_TRY(detail::opt_f32(r.get("averageUserRating")));
    item.rating_count = VQ_TRY(detail::opt_u64(r.get("userRatingCount")));
    item.release_date = VQ_TRY(detail::opt_string(r.get("releaseDate")));
    item.current_release_date = VQ_TRY(detail::opt_string(r.get("currentVersionReleaseDate")));
    item.version = VQ_TRY(detail::opt_string(r.get("version")));
    item.formatted_price = VQ_TRY(detail::opt_string(r.get("formattedPrice")));
    item.screenshots = VQ_TRY(detail::string_list(r.get("screenshotUrls"), false));
    item.ipad_screenshots = VQ_TRY(detail::string_list(r.get("ipadScreenshotUrls"), false));
    return item;
}

bool known(std::span<const std::string_view> fields, const std::string& key) {
    return std::find(fields.begin(), fields.end(), key) != fields.end();
}

Result<std::vector<Item>, std::string> read_items(std::string_view body) {
    std::vector<netkit::RepeatedMember> repeated;
    auto doc = netkit::read_json_document(body, repeated);
    if (!doc) return unexpected(doc.error().text());
    for (const auto& r : repeated) {
        const bool root = r.path.empty() || (r.path.size() == 1 && r.path[0] == "0");
        const bool item = (r.path.size() == 2 && r.path[0] == "results") ||
                          (r.path.size() == 2 && r.path[0] == "0");
        if ((root && known(kRootFields, r.key)) || (item && known(kItemFields, r.key))) {
            return unexpected("duplicate field `" + r.key + "`");
        }
    }
    Record root = VQ_TRY(Record::of(*doc, kRootFields, "struct Root"));
    const Json* results = root.get("results");
    if (!results) return unexpected(std::string("missing field `results`"));
    if (!results->is_array()) return unexpected(detail::invalid_type(*results, "a sequence"));
    std::vector<Item> items;
    for (const auto& value : *results) items.push_back(VQ_TRY(read_item(value)));
    return items;
}

Result<std::vector<Item>, AppStoreError> passing_items(std::string_view body) {
    auto items = read_items(body);
    if (!items) return unexpected(AppStoreError::parse(std::string(kContext), items.error()));
    std::erase_if(*items, [](const Item& i) { return !i.is_software() || !i.track_id; });
    return std::move(*items);
}

bool all_digits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string resize_artwork_128(std::string_view url) {
    const auto slash = url.rfind('/');
    if (slash == std::string_view::npos) return std::string(url);
    const std::string_view segment = url.substr(slash + 1);
    const auto bb = segment.find("bb.");
    if (bb == std::string_view::npos) return std::string(url);
    const std::string_view size = segment.substr(0, bb);
    const auto x = size.find('x');
    if (x == std::string_view::npos || !all_digits(size.substr(0, x)) ||
        !all_digits(size.substr(x + 1))) {
        return std::string(url);
    }
    return std::string(url.substr(0, slash)) + "/128x128bb." + std::string(segment.substr(bb + 3));
}

Result<std::vector<AppSummary>, AppStoreError> parse_itunes_summaries(std::string_view body) {
    std::vector<AppSummary> out;
    for (auto& item : VQ_TRY(passing_items(body))) {
        if (!item.track_name) continue;
        AppSummary app;
        app.store = Store::apple;
        app.id = std::to_string(*item.track_id);
        app.name = std::move(*item.track_name);
        app.developer =
            item.artist_name ? std::move(item.artist_name) : std::move(item.seller_name);
        if (auto art = item.artwork512 ? item.artwork512 : item.artwork100) {
            app.icon_url = resize_artwork_128(*art);
        }
        if (item.track_view_url) {
            app.store_url = item.track_view_url->substr(0, item.track_view_url->find('?'));
        }
        app.genre = std::move(item.genre);
        app.rating = item.rating;
        app.rating_count = item.rating_count.value_or(0);
        out.push_back(std::move(app));
    }
    return out;
}

Result<std::vector<LookupFacts>, AppStoreError> parse_lookup_apps(std::string_view body) {
    std::vector<LookupFacts> out;
    for (auto& item : VQ_TRY(passing_items(body))) {
        out.push_back(LookupFacts{std::to_string(*item.track_id), std::move(item.release_date),
                                  std::move(item.current_release_date), std::move(item.version),
                                  std::move(item.formatted_price), item.rating_count.value_or(0)});
    }
    return out;
}

Result<std::optional<ScreenshotLists>, AppStoreError> find_lookup_app(std::string_view body,
                                                                      std::string_view app_id) {
    for (auto& item : VQ_TRY(passing_items(body))) {
        if (std::to_string(*item.track_id) == app_id) {
            return ScreenshotLists{std::move(item.screenshots), std::move(item.ipad_screenshots)};
        }
    }
    return std::optional<ScreenshotLists>{};
}

}  // namespace vorlaquin::store_apple
