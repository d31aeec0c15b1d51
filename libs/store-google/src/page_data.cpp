#include "vorlaquin/store-google/page_data.hpp"

#include <set>

#include "json_text.hpp"
#include "vorlaquin/store-google/links.hpp"
#include "vorlaquin/store-google/text.hpp"

namespace vorlaquin::store_google {

namespace {

using detail::array_of;
using detail::at_path;
using detail::count_of;
using detail::float_of;
using detail::text_of;

constexpr std::string_view kBlockMarker = "AF_initDataCallback(";
constexpr std::string_view kKeyOpening = "{key: '";
constexpr std::size_t kKeyWindow = 32;
constexpr std::string_view kDataMarker = "data:";
constexpr std::size_t kDataWindow = 256;
constexpr std::string_view kSimilarApps = "similar_apps";

bool is_continuation_byte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The key of a block text, or none when the block is not keyed as the pages write it.
std::optional<std::string_view> block_key(std::string_view block) {
    if (!block.starts_with(kKeyOpening)) return std::nullopt;
    std::string_view rest = block.substr(kKeyOpening.size());
    if (rest.size() > kKeyWindow && is_continuation_byte(rest[kKeyWindow])) return std::nullopt;
    const std::string_view window = rest.substr(0, kKeyWindow);
    const std::size_t quote = window.find('\'');
    if (quote == std::string_view::npos) return std::nullopt;
    return window.substr(0, quote);
}

bool has_search_shape(const Json& data) {
    if (!data.is_array() || data.empty()) return false;
    const Json* items = array_of(at_path(data, {0, 1}), 1);
    if (!array_of(at_path(data, {0}), 2) || !items) return false;
    for (const Json& item : *items) {
        const Json* head = array_of(at_path(item, {3}), 1);
        if (!array_of(&item, 4) || !head || !(*head)[0].is_string()) return false;
    }
    return true;
}

bool has_details_shape(const Json& data) {
    const Json* record = array_of(at_path(data, {1, 2}), 1);
    if (!array_of(&data, 2) || !array_of(at_path(data, {1}), 3) || !record) return false;
    const Json* title = array_of(at_path(*record, {0}), 1);
    return title && (*title)[0].is_string();
}

// The first block of `key` with the shape, else the first block of any key with it.
const Json* pick_block(const std::vector<DataBlock>& blocks, std::string_view key,
                       bool (*shape)(const Json&)) {
    for (const auto& block : blocks) {
        if (block.key == key && shape(*block.data)) return block.data.get();
    }
    for (const auto& block : blocks) {
        if (shape(*block.data)) return block.data.get();
    }
    return nullptr;
}

std::optional<std::uint64_t> read_installs(const Json& record) {
    const Json* installs = array_of(at_path(record, {13}));
    if (!installs) return std::nullopt;
    const Json* exact = at_path(*installs, {1});
    if (exact && exact->is_number()) {
        const bool non_negative = exact->is_number_unsigned() ||
                                  (exact->is_number_integer() && exact->get<std::int64_t>() >= 0) ||
                                  (exact->is_number_float() && exact->get<double>() >= 0);
        if (non_negative) return count_of(exact);
    }
    if (auto text = text_of(at_path(*installs, {0}))) return parse_installs(*text);
    return std::nullopt;
}

std::optional<std::string> cleaned_text(const Json& record, std::size_t index) {
    const Json* field = array_of(at_path(record, {index}), 1);
    if (!field || !array_of(at_path(*field, {0}), 2)) return std::nullopt;
    auto text = text_of(at_path(*field, {0, 1}));
    if (!text) return std::nullopt;
    return clean_html_text(*text);
}

// The details of a record; `with_listing` adds what only a details view shows (screenshots, the
// full description, the header image), which a search card does without.
Result<PlayDetails, PlayStoreError> read_record(const Json& record,
                                                std::string_view fallback_package,
                                                bool with_listing) {
    auto name = text_of(at_path(record, {0, 0}));
    if (!array_of(&record, 1) || !array_of(at_path(record, {0}), 1) || !name) {
        return unexpected(
            PlayStoreError::parse_error(PlayParseError::missing_field("details", "title")));
    }
    PlayDetails details;
    AppSummary& app = details.app;
    app.store = Store::google;
    app.id = record_package_id(record).value_or(std::string(fallback_package));
    app.name = std::move(*name);
    app.developer = text_of(at_path(record, {68, 0}));
    details.short_description = cleaned_text(record, 73);
    app.subtitle = details.short_description;
    app.icon_url = text_of(at_path(record, {95, 0, 3, 2}));
    app.store_url = play_store_url(app.id);
    app.genre = text_of(at_path(record, {79, 0, 0, 0}));
    app.rating_count = count_of(at_path(record, {51, 2, 1})).value_or(0);
    app.rating = float_of(at_path(record, {51, 0, 1}));
    app.installs = read_installs(record);
    if (!with_listing) return details;
    if (const Json* shots = array_of(at_path(record, {78, 0}))) {
        for (const Json& shot : *shots) {
            if (auto url = text_of(at_path(shot, {3, 2}))) details.screenshots.push_back(*url);
        }
    }
    details.description = cleaned_text(record, 72);
    details.header_image = text_of(at_path(record, {96, 0, 3, 2}));
    return details;
}

std::optional<std::string> package_in_card_info(const Json& holder) {
    const Json* info = at_path(holder, {3});
    if (!info || !info->is_object()) return std::nullopt;
    const auto it = info->find("12");
    if (it == info->end()) return std::nullopt;
    auto id = text_of(at_path(*it, {0, 0}));
    if (!id || !looks_like_package_name(*id)) return std::nullopt;
    return id;
}

std::optional<AppSummary> main_card(const Json& item) {
    const Json* holder = array_of(at_path(item, {23, 16}), 3);
    if (!array_of(&item, 24) || !array_of(at_path(item, {23}), 17) || !holder) return std::nullopt;
    const Json& record = (*holder)[2];
    std::optional<std::string> package = package_in_card_info(*holder);
    if (!package) package = record_package_id(record);
    if (!package) return std::nullopt;
    auto details = read_record(record, *package, false);
    if (!details) return std::nullopt;
    return std::move(details->app);
}

bool is_similar_apps_cluster(const Json& item) {
    auto title = text_of(at_path(item, {3, 1, 0, 0}));
    return title && title->size() > 11 && title->starts_with(kSimilarApps);
}

}  // namespace

std::string play_store_url(std::string_view app_id) {
    return std::string(kPlayWebBase) + "/store/apps/details?id=" + std::string(app_id);
}

Result<std::vector<DataBlock>, PlayStoreError> collect_data_blocks(std::string_view page,
                                                                   std::string_view page_kind) {
    std::vector<DataBlock> blocks;
    std::size_t pos = 0;
    while ((pos = page.find(kBlockMarker, pos)) != std::string_view::npos) {
        pos += kBlockMarker.size();
        const std::string_view block = page.substr(pos);
        const auto key = block_key(block);
        if (!key) continue;
        const std::size_t data_at =
            block.substr(0, kDataWindow + kDataMarker.size() - 1).find(kDataMarker);
        if (data_at == std::string_view::npos) continue;
        const std::string_view data = block.substr(data_at + kDataMarker.size());
        auto end = detail::check_json_prefix(data);
        if (!end) {
            return unexpected(PlayStoreError::parse_error(
                PlayParseError::bad_data_block(std::string(*key), std::move(end.error()))));
        }
        const std::size_t begin = detail::skip_json_space(data);
        blocks.push_back({std::string(*key), LazyJson::from_checked_text(
                                                 std::string(data.substr(begin, *end - begin)))});
    }
    if (blocks.empty()) {
        return unexpected(PlayStoreError::parse_error(PlayParseError::no_data_blocks(page_kind)));
    }
    return blocks;
}

Result<std::vector<AppSummary>, PlayStoreError> parse_search_page(std::string_view page) {
    const auto blocks = VQ_TRY(collect_data_blocks(page, "search"));
    const Json* data = pick_block(blocks, "ds:4", &has_search_shape);
    if (!data)
        return unexpected(PlayStoreError::parse_error(PlayParseError::missing_block("search")));
    return read_search_results(*data);
}

Result<std::vector<AppSummary>, PlayStoreError> read_search_results(const Json& data) {
    if (!has_search_shape(data)) {
        return unexpected(PlayStoreError::parse_error(PlayParseError::missing_block("search")));
    }
    std::vector<AppSummary> apps;
    std::set<std::string> taken;
    auto take = [&](AppSummary app) {
        if (taken.insert(app.id).second) apps.push_back(std::move(app));
    };
    for (const Json& item : data[0][1]) {
        if (is_similar_apps_cluster(item)) continue;
        if (auto app = main_card(item)) take(std::move(*app));
        const Json* cluster = array_of(at_path(item, {22}), 1);
        if (!array_of(&item, 23) || !cluster || !(*cluster)[0].is_array()) continue;
        for (const Json& entry : (*cluster)[0]) {
            if (auto app = read_cluster_card(entry)) take(std::move(*app));
        }
    }
    return apps;
}

Result<PlayDetails, PlayStoreError> parse_details_page(std::string_view page,
                                                       std::string_view package) {
    const auto blocks = VQ_TRY(collect_data_blocks(page, "details"));
    const Json* data = pick_block(blocks, "ds:5", &has_details_shape);
    if (!data) {
        return unexpected(PlayStoreError::parse_error(PlayParseError::missing_block("details")));
    }
    return read_details_record((*data)[1][2], package);
}

std::optional<std::string> record_package_id(const Json& record) {
    if (!array_of(&record, 42)) return std::nullopt;
    if (record.size() >= 78) {
        if (auto id = text_of(at_path(record, {77, 0}))) return id;
    }
    auto link = text_of(at_path(record, {41, 0, 2}));
    if (!link) return std::nullopt;
    auto parsed = parse_play_link(*link);
    if (!parsed) return std::nullopt;
    return std::move(parsed->id);
}

Result<PlayDetails, PlayStoreError> read_details_record(const Json& record,
                                                        std::string_view fallback_package) {
    return read_record(record, fallback_package, true);
}

std::optional<AppSummary> read_cluster_card(const Json& entry) {
    const Json* card = at_path(entry, {0});
    if (!card) return std::nullopt;
    auto id = text_of(at_path(*card, {0, 0}));
    auto name = text_of(at_path(*card, {3}));
    if (!id || !looks_like_package_name(*id) || !name) return std::nullopt;
    AppSummary app;
    app.store = Store::google;
    app.id = std::move(*id);
    app.name = std::move(*name);
    app.developer = text_of(at_path(*card, {14}));
    app.icon_url = text_of(at_path(*card, {1, 3, 2}));
    app.store_url = play_store_url(app.id);
    app.genre = text_of(at_path(*card, {5}));
    app.rating = float_of(at_path(*card, {4, 1}));
    if (auto installs = text_of(at_path(*card, {15}))) app.installs = parse_installs(*installs);
    return app;
}

}  // namespace vorlaquin::store_google
