// App Store versions and their localizations (keywords, description, promotional text, what's
// new, marketing and support URLs): reads, writes, and the rules publishing reasons with: which
// version or app info is editable, which version is in Apple's pipeline, the next version number.
//
// Request operations check the ids they are given (InvalidInput, nothing sent) and return the
// request layer's errors unchanged; one unreadable item fails a whole list. The rules are pure and
// never fail.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/result.hpp"
#include "vorlaquin/console-apple/apps.hpp"
#include "vorlaquin/console-apple/client.hpp"
#include "vorlaquin/console-apple/error.hpp"

namespace vorlaquin::console_apple {

// "IOS", "MAC_OS"; any other value (or none) is Other.
enum class AscPlatform { Ios, MacOs, Other };

struct AscVersion {
    std::string id;
    std::string version_string;
    std::optional<std::string> state;         // `appVersionState`, else `appStoreState`
    std::optional<std::string> created_date;  // as the console sends it (ISO 8601)
    AscPlatform platform = AscPlatform::Other;
    friend bool operator==(const AscVersion&, const AscVersion&) = default;
};

struct AscVersionLocalization {
    std::string id;
    std::string locale;
    std::optional<std::string> keywords;
    std::optional<std::string> description;
    std::optional<std::string> promotional_text;
    std::optional<std::string> whats_new;
    std::optional<std::string> marketing_url;
    std::optional<std::string> support_url;
    friend bool operator==(const AscVersionLocalization&, const AscVersionLocalization&) = default;
};

// What to write: absent fields are not sent; present ones are sent as they are, "" included.
struct VersionLocalizationFields {
    std::optional<std::string> keywords;
    std::optional<std::string> description;
    std::optional<std::string> promotional_text;
    std::optional<std::string> whats_new;
    std::optional<std::string> marketing_url;
    std::optional<std::string> support_url;
};

// A version in Apple's pipeline, which keeps a new version from being made.
struct BlockingVersion {
    std::string version_string;
    std::string state;
    friend bool operator==(const BlockingVersion&, const BlockingVersion&) = default;
};

// UnexpectedResponse "missing attribute 'versionString'" without a version string.
Result<AscVersion, AscError> parse_app_store_version(const nlohmann::json& resource);
// UnexpectedResponse "missing attribute 'locale'" without a locale.
Result<AscVersionLocalization, AscError> parse_version_localization(const nlohmann::json& resource);

// The platform filter is sent only for Ios and MacOs.
Result<std::vector<AscVersion>, AscError> list_app_store_versions(
    const AscClient& client, std::string_view app_id,
    std::optional<AscPlatform> platform = std::nullopt);
Result<std::vector<AscVersionLocalization>, AscError> list_version_localizations(
    const AscClient& client, std::string_view version_id);
// `platform` must be Ios or MacOs (InvalidInput otherwise).
Result<AscVersion, AscError> create_app_store_version(const AscClient& client,
                                                      std::string_view app_id, AscPlatform platform,
                                                      std::string_view version_string);
Result<AscVersion, AscError> set_version_string(const AscClient& client,
                                                std::string_view version_id,
                                                std::string_view version_string);
// PATCHes the existing localization when its id is given, else POSTs a new one for `locale`.
Result<AscVersionLocalization, AscError> save_version_localization(
    const AscClient& client, std::string_view version_id, std::string_view locale,
    const VersionLocalizationFields& fields, const std::optional<std::string>& existing_id);

// Trimmed, split at '.', each piece an optional '+' and decimal digits within 64 bits; none when
// any piece is not.
std::optional<std::vector<std::uint64_t>> parse_version_numbers(std::string_view version);
// Position by position, a missing position counting as 0; an unparsable string counts as 0.
std::strong_ordering compare_versions(std::string_view a, std::string_view b);
// The highest parsable version (the later one on ties) with its last number raised by one;
// "1.0" when none is parsable or the last number cannot grow.
std::string next_version_string(const std::vector<AscVersion>& versions);

bool is_editable_version_state(const AscVersion& version);
// The editable version publishing writes into: the highest number, ties going to the later
// creation date (a version without one yields to one that has it).
std::optional<AscVersion> editable_version(const std::vector<AscVersion>& versions);
// The first app info whose state is editable.
std::optional<AscAppInfo> editable_app_info(const std::vector<AscAppInfo>& app_infos);

bool is_in_flight_version_state(const AscVersion& version);
// The in-flight version with the highest number (the later one on ties).
std::optional<AscVersion> latest_in_flight_version(const std::vector<AscVersion>& versions);
std::optional<BlockingVersion> blocking_version(const AscVersion& version);

}  // namespace vorlaquin::console_apple
