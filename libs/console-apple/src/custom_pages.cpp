#include "vorlaquin/console-apple/custom_pages.hpp"

#include <charconv>

#include "bounded.hpp"
#include "resources.hpp"
#include "vorlaquin/console-apple/jsonapi.hpp"
#include "vorlaquin/console-apple/request.hpp"

namespace vorlaquin::console_apple {

namespace {

// The version attribute as a number: trimmed, an optional '+', decimal digits fitting 64 bits;
// anything else (absent included) is 0.
std::uint64_t page_version_number(const AscPageVersion& version) {
    if (!version.version) return 0;
    std::string_view text = trim_unicode(*version.version);
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
    }
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

Result<std::vector<Json>, AscError> list_data(const AscClient& client, const std::string& path) {
    ResourcePages pages = VQ_TRY(get_all_pages(client, path));
    return std::move(pages.data);
}

template <class T>
Result<std::vector<T>, AscError> first_failure_or_all(std::vector<Result<T, AscError>> results) {
    std::vector<T> out;
    out.reserve(results.size());
    for (auto& result : results) {
        if (!result) return unexpected(std::move(result.error()));
        out.push_back(std::move(*result));
    }
    return out;
}

}  // namespace

std::vector<std::string> relationship_ids(const Json& resource, std::string_view name) {
    std::vector<std::string> ids;
    if (!resource.is_object()) return ids;
    const std::string pointer = "/relationships/" + std::string(name) + "/data";
    const Json::json_pointer at(pointer);
    if (!resource.contains(at)) return ids;
    const Json& data = resource.at(at);
    if (!data.is_array()) return ids;
    for (const auto& item : data) {
        if (!item.is_object()) continue;
        if (auto id = json_string(item, "id")) ids.push_back(std::move(*id));
    }
    return ids;
}

Result<AscCustomPage, AscError> parse_custom_page(const Json& resource) {
    AscCustomPage page;
    page.id = VQ_TRY(resource_id(resource));
    page.name = string_attribute(resource, "name").value_or("");
    page.url = string_attribute(resource, "url");
    const Json::json_pointer visible("/attributes/visible");
    if (resource.is_object() && resource.contains(visible) && resource.at(visible).is_boolean()) {
        page.visible = resource.at(visible).get<bool>();
    }
    return page;
}

Result<AscPageVersion, AscError> parse_page_version(const Json& resource) {
    AscPageVersion version;
    version.id = VQ_TRY(resource_id(resource));
    version.version = string_attribute(resource, "version");
    version.state = string_attribute(resource, "state");
    version.deep_link = string_attribute(resource, "deepLink");
    return version;
}

Result<AscPageLocalization, AscError> parse_custom_page_localization(const Json& resource) {
    AscPageLocalization localization;
    localization.id = VQ_TRY(resource_id(resource));
    localization.locale = string_attribute(resource, "locale").value_or("");
    localization.promotional_text = string_attribute(resource, "promotionalText");
    localization.search_keyword_ids = relationship_ids(resource, "searchKeywords");
    localization.screenshot_set_count = relationship_ids(resource, "appScreenshotSets").size();
    return localization;
}

bool is_open_page_version(const AscPageVersion& version) {
    if (!version.state) return false;
    const std::string& s = *version.state;
    return s == "PREPARE_FOR_SUBMISSION" || s == "READY_FOR_REVIEW" || s == "WAITING_FOR_REVIEW" ||
           s == "IN_REVIEW" || s == "REJECTED";
}

bool is_approved_page_version(const AscPageVersion& version) {
    return version.state == "APPROVED" || version.state == "ACCEPTED";
}

bool any_page_version(const AscPageVersion&) {
    return true;
}

const AscPageVersion* latest_page_version(
    const std::vector<AscPageVersion>& versions,
    const std::function<bool(const AscPageVersion&)>& filter) {
    const AscPageVersion* best = nullptr;
    std::uint64_t best_number = 0;
    for (const auto& version : versions) {
        if (!filter(version)) continue;
        const std::uint64_t number = page_version_number(version);
        if (best == nullptr || number >= best_number) {
            best = &version;
            best_number = number;
        }
    }
    return best;
}

const AscPageVersion* current_page_version(const std::vector<AscPageVersion>& versions) {
    if (const auto* open = latest_page_version(versions, is_open_page_version)) return open;
    if (const auto* approved = latest_page_version(versions, is_approved_page_version))
        return approved;
    return latest_page_version(versions, any_page_version);
}

Result<std::vector<AscCustomPage>, AscError> list_custom_pages(const AscClient& client,
                                                               std::string_view app_id) {
    VQ_TRY(check_resource_id(app_id));
    const auto items = VQ_TRY(
        list_data(client, "v1/apps/" + std::string(app_id) + "/appCustomProductPages?limit=50"));
    return parse_each(items, parse_custom_page);
}

Result<std::vector<AscPageVersion>, AscError> list_page_versions(const AscClient& client,
                                                                 std::string_view page_id) {
    VQ_TRY(check_resource_id(page_id));
    const auto items = VQ_TRY(list_data(client, "v1/appCustomProductPages/" + std::string(page_id) +
                                                    "/appCustomProductPageVersions?limit=50"));
    return parse_each(items, parse_page_version);
}

Result<std::vector<AscPageLocalization>, AscError> list_page_localizations(
    const AscClient& client, std::string_view version_id) {
    VQ_TRY(check_resource_id(version_id));
    const auto items = VQ_TRY(list_data(
        client, "v1/appCustomProductPageVersions/" + std::string(version_id) +
                    "/appCustomProductPageLocalizations?include=searchKeywords,appScreenshotSets&"
                    "limit=50&limit[searchKeywords]=50&limit[appScreenshotSets]=50"));
    return parse_each(items, parse_custom_page_localization);
}

Result<AscPageRead, AscError> read_custom_page(const AscClient& client, AscCustomPage page) {
    AscPageRead read;
    read.versions = VQ_TRY(list_page_versions(client, page.id));
    if (const auto* current = current_page_version(read.versions)) read.current = *current;
    if (read.current)
        read.localizations = VQ_TRY(list_page_localizations(client, read.current->id));
    read.page = std::move(page);
    return read;
}

Result<std::vector<AscPageRead>, AscError> read_custom_pages(const AscClient& client,
                                                             std::string_view app_id) {
    const auto pages = VQ_TRY(list_custom_pages(client, app_id));
    return first_failure_or_all(
        run_bounded_in_order(pages.size(), kCustomPageReadsInFlight,
                             [&](std::size_t i) { return read_custom_page(client, pages[i]); }));
}

Result<std::map<std::string, std::vector<std::string>>, AscError> eligible_keywords(
    const AscClient& client, std::string_view app_id, const std::vector<std::string>& locales) {
    VQ_TRY(check_resource_id(app_id));
    const std::string app(app_id);
    using LocaleKeywords = std::pair<std::string, std::vector<std::string>>;
    auto read_locale = [&](std::size_t i) -> Result<LocaleKeywords, AscError> {
        const std::string& locale = locales[i];
        VQ_TRY(check_resource_id(locale));
        const auto items =
            VQ_TRY(list_data(client, "v1/apps/" + app + "/searchKeywords?filter[platform]=IOS&" +
                                         "filter[locale]=" + locale + "&limit=200"));
        LocaleKeywords keywords{locale, {}};
        for (const auto& item : items) keywords.second.push_back(VQ_TRY(resource_id(item)));
        return keywords;
    };
    auto pairs = VQ_TRY(first_failure_or_all(
        run_bounded_in_order(locales.size(), kCustomPageReadsInFlight, read_locale)));
    // Of a locale given twice, the later read wins.
    std::map<std::string, std::vector<std::string>> by_locale;
    for (auto& [locale, keywords] : pairs) by_locale[locale] = std::move(keywords);
    return by_locale;
}

}  // namespace vorlaquin::console_apple
