// Apps, app infos and app info localizations (name, subtitle, privacy policy URL): the name-level
// listing texts of an app, read and written through the request layer, and the merge of console
// localizations into per-locale listings.
//
// Every request operation checks the ids it is given before sending (InvalidInput), reads lists
// to their end with get_all_pages, and returns the request layer's errors unchanged. One
// unreadable item fails a whole list.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/result.hpp"
#include "vorlaquin/console-apple/client.hpp"
#include "vorlaquin/console-apple/error.hpp"
#include "vorlaquin/rules/listing.hpp"

namespace vorlaquin::console_apple {

struct AscVersionLocalization;

struct AscApp {
    std::string id;
    std::string name;       // "" when absent
    std::string bundle_id;  // "" when absent
    std::optional<std::string> sku;
    std::optional<std::string> primary_locale;
    friend bool operator==(const AscApp&, const AscApp&) = default;
};

struct AscAppInfo {
    std::string id;
    std::optional<std::string> state;  // `state`, else `appStoreState`
    friend bool operator==(const AscAppInfo&, const AscAppInfo&) = default;
};

struct AscAppInfoLocalization {
    std::string id;
    std::string locale;
    std::optional<std::string> name;
    std::optional<std::string> subtitle;
    std::optional<std::string> privacy_policy_url;
    friend bool operator==(const AscAppInfoLocalization&, const AscAppInfoLocalization&) = default;
};

// What to write: an absent field is left out (the console keeps its value); a present one is sent
// as it is, the empty text included (which clears it).
struct AppInfoLocalizationFields {
    std::optional<std::string> name;
    std::optional<std::string> subtitle;
    std::optional<std::string> privacy_policy_url;
};

Result<std::vector<AscApp>, AscError> list_asc_apps(const AscClient& client);
Result<AscApp, AscError> get_asc_app(const AscClient& client, std::string_view app_id);
Result<AscApp, AscError> parse_asc_app(const nlohmann::json& resource);
// How many apps the key can see: the check that newly entered credentials work.
Result<std::size_t, AscError> count_asc_apps(const AscClient& client);

Result<std::vector<AscAppInfo>, AscError> list_app_infos(const AscClient& client,
                                                         std::string_view app_id);
Result<std::vector<AscAppInfoLocalization>, AscError> list_app_info_localizations(
    const AscClient& client, std::string_view app_info_id);
// UnexpectedResponse "missing attribute 'locale'" without a locale.
Result<AscAppInfoLocalization, AscError> parse_app_info_localization(
    const nlohmann::json& resource);

// PATCHes the existing localization when its id is given, else POSTs a new one for `locale`
// under the app info. Gives the localization as the console returns it; a name another app
// already uses is NameTaken.
Result<AscAppInfoLocalization, AscError> save_app_info_localization(
    const AscClient& client, std::string_view app_info_id, std::string_view locale,
    const AppInfoLocalizationFields& fields, const std::optional<std::string>& existing_id);

// The first localization whose locale equals `locale` ignoring ASCII case.
const AscAppInfoLocalization* find_app_info_localization(
    const std::vector<AscAppInfoLocalization>& localizations, std::string_view locale);

// One listing per distinct locale (exact comparison, ascending byte order): title and subtitle
// from the app info localization, keywords, description and promotional text from the version
// localization; no short description.
std::vector<rules::Listing> merge_asc_localizations(
    const std::vector<AscAppInfoLocalization>& app_info_localizations,
    const std::vector<AscVersionLocalization>& version_localizations);

}  // namespace vorlaquin::console_apple
