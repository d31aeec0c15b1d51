// Reading custom product pages: an app's pages, each page's versions and current version, that
// version's localizations, and the search keywords Apple accepts for the app per locale.
//
// Blocking. `read_custom_pages` and `eligible_keywords` keep at most four reads in flight and give
// their results in input order; when any read fails they give the first failure in input order.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/result.hpp"
#include "vorlaquin/console-apple/client.hpp"
#include "vorlaquin/console-apple/error.hpp"

namespace vorlaquin::console_apple {

inline constexpr std::size_t kCustomPageReadsInFlight = 4;

struct AscCustomPage {
    std::string id;
    std::string name;  // "" when absent
    std::optional<std::string> url;
    std::optional<bool> visible;
    friend bool operator==(const AscCustomPage&, const AscCustomPage&) = default;
};

struct AscPageVersion {
    std::string id;
    std::optional<std::string> version;
    std::optional<std::string> state;
    std::optional<std::string> deep_link;
    friend bool operator==(const AscPageVersion&, const AscPageVersion&) = default;
};

struct AscPageLocalization {
    std::string id;
    std::string locale;  // "" when absent
    std::optional<std::string> promotional_text;
    std::vector<std::string> search_keyword_ids;  // an appKeywords id is the keyword itself
    std::uint64_t screenshot_set_count = 0;
    friend bool operator==(const AscPageLocalization&, const AscPageLocalization&) = default;
};

struct AscPageRead {
    AscCustomPage page;
    std::vector<AscPageVersion> versions;
    std::vector<AscPageLocalization> localizations;  // of the current version
    std::optional<AscPageVersion> current;
};

Result<std::vector<AscCustomPage>, AscError> list_custom_pages(const AscClient& client,
                                                               std::string_view app_id);
Result<std::vector<AscPageVersion>, AscError> list_page_versions(const AscClient& client,
                                                                 std::string_view page_id);
Result<std::vector<AscPageLocalization>, AscError> list_page_localizations(
    const AscClient& client, std::string_view version_id);
Result<AscPageRead, AscError> read_custom_page(const AscClient& client, AscCustomPage page);
Result<std::vector<AscPageRead>, AscError> read_custom_pages(const AscClient& client,
                                                             std::string_view app_id);
// Locale to the keywords Apple accepts for the app there.
Result<std::map<std::string, std::vector<std::string>>, AscError> eligible_keywords(
    const AscClient& client, std::string_view app_id, const std::vector<std::string>& locales);

// The filtered version with the largest version number (unreadable numbers count 0); ties go to
// the one listed later.
const AscPageVersion* latest_page_version(const std::vector<AscPageVersion>& versions,
                                          const std::function<bool(const AscPageVersion&)>& filter);
// The newest open version, else the newest approved one, else the newest of any state.
const AscPageVersion* current_page_version(const std::vector<AscPageVersion>& versions);

bool is_open_page_version(const AscPageVersion& version);
bool is_approved_page_version(const AscPageVersion& version);
bool any_page_version(const AscPageVersion& version);

Result<AscCustomPage, AscError> parse_custom_page(const nlohmann::json& resource);
Result<AscPageVersion, AscError> parse_page_version(const nlohmann::json& resource);
Result<AscPageLocalization, AscError> parse_custom_page_localization(
    const nlohmann::json& resource);
// The string ids of the objects at /relationships/{name}/data when that is an array.
std::vector<std::string> relationship_ids(const nlohmann::json& resource, std::string_view name);

}  // namespace vorlaquin::console_apple
