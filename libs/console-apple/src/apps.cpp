#include "vorlaquin/console-apple/apps.hpp"

#include <algorithm>

#include "resources.hpp"
#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/console-apple/jsonapi.hpp"
#include "vorlaquin/console-apple/request.hpp"
#include "vorlaquin/console-apple/versions.hpp"

namespace vorlaquin::console_apple {

Result<AscApp, AscError> parse_asc_app(const Json& resource) {
    AscApp app;
    app.id = VQ_TRY(resource_id(resource));
    app.name = string_attribute(resource, "name").value_or("");
    app.bundle_id = string_attribute(resource, "bundleId").value_or("");
    app.sku = string_attribute(resource, "sku");
    app.primary_locale = string_attribute(resource, "primaryLocale");
    return app;
}

Result<std::vector<AscApp>, AscError> list_asc_apps(const AscClient& client) {
    auto pages = VQ_TRY(
        get_all_pages(client, "v1/apps?limit=200&fields[apps]=name,bundleId,sku,primaryLocale"));
    return parse_each(pages.data, parse_asc_app);
}

Result<AscApp, AscError> get_asc_app(const AscClient& client, std::string_view app_id) {
    VQ_TRY(check_resource_id(app_id));
    const std::string url = VQ_TRY(join_api_path(client, "v1/apps/" + std::string(app_id)));
    Json document = VQ_TRY(send_asc_request(client, netkit::HttpMethod::Get, url));
    return parse_asc_app(VQ_TRY(single_resource(std::move(document))));
}

Result<std::size_t, AscError> count_asc_apps(const AscClient& client) {
    return VQ_TRY(list_asc_apps(client)).size();
}

Result<std::vector<AscAppInfo>, AscError> list_app_infos(const AscClient& client,
                                                         std::string_view app_id) {
    VQ_TRY(check_resource_id(app_id));
    auto pages =
        VQ_TRY(get_all_pages(client, "v1/apps/" + std::string(app_id) + "/appInfos?limit=200"));
    return parse_each(pages.data, [](const Json& resource) -> Result<AscAppInfo, AscError> {
        AscAppInfo info;
        info.id = VQ_TRY(resource_id(resource));
        info.state = string_attribute(resource, "state");
        if (!info.state) info.state = string_attribute(resource, "appStoreState");
        return info;
    });
}

Result<AscAppInfoLocalization, AscError> parse_app_info_localization(const Json& resource) {
    AscAppInfoLocalization localization;
    localization.id = VQ_TRY(resource_id(resource));
    localization.locale = VQ_TRY(required_attribute(resource, "locale"));
    localization.name = string_attribute(resource, "name");
    localization.subtitle = string_attribute(resource, "subtitle");
    localization.privacy_policy_url = string_attribute(resource, "privacyPolicyUrl");
    return localization;
}

Result<std::vector<AscAppInfoLocalization>, AscError> list_app_info_localizations(
    const AscClient& client, std::string_view app_info_id) {
    VQ_TRY(check_resource_id(app_info_id));
    auto pages = VQ_TRY(get_all_pages(
        client, "v1/appInfos/" + std::string(app_info_id) + "/appInfoLocalizations?limit=200"));
    return parse_each(pages.data, parse_app_info_localization);
}

Result<AscAppInfoLocalization, AscError> save_app_info_localization(
    const AscClient& client, std::string_view app_info_id, std::string_view locale,
    const AppInfoLocalizationFields& fields, const std::optional<std::string>& existing_id) {
    Json attributes = Json::object();
    put_present(attributes, "name", fields.name);
    put_present(attributes, "subtitle", fields.subtitle);
    put_present(attributes, "privacyPolicyUrl", fields.privacy_policy_url);
    Json document = VQ_TRY(save_localization(
        client,
        LocalizationWrite{"appInfoLocalizations", "appInfo", "appInfos", std::string(app_info_id)},
        locale, std::move(attributes), existing_id));
    return parse_app_info_localization(VQ_TRY(single_resource(std::move(document))));
}

const AscAppInfoLocalization* find_app_info_localization(
    const std::vector<AscAppInfoLocalization>& localizations, std::string_view locale) {
    return find_by_locale(localizations, locale);
}

std::vector<rules::Listing> merge_asc_localizations(
    const std::vector<AscAppInfoLocalization>& app_info_localizations,
    const std::vector<AscVersionLocalization>& version_localizations) {
    std::vector<std::string> locales;
    for (const auto& l : app_info_localizations) locales.push_back(l.locale);
    for (const auto& l : version_localizations) locales.push_back(l.locale);
    std::sort(locales.begin(), locales.end());
    locales.erase(std::unique(locales.begin(), locales.end()), locales.end());

    std::vector<rules::Listing> listings;
    for (auto& locale : locales) {
        rules::Listing listing;
        auto info = std::find_if(app_info_localizations.begin(), app_info_localizations.end(),
                                 [&](const auto& l) { return l.locale == locale; });
        if (info != app_info_localizations.end()) {
            listing.title = info->name;
            listing.subtitle = info->subtitle;
        }
        auto version = std::find_if(version_localizations.begin(), version_localizations.end(),
                                    [&](const auto& l) { return l.locale == locale; });
        if (version != version_localizations.end()) {
            listing.keywords = version->keywords;
            listing.description = version->description;
            listing.promotional_text = version->promotional_text;
        }
        listing.locale = std::move(locale);
        listings.push_back(std::move(listing));
    }
    return listings;
}

}  // namespace vorlaquin::console_apple
