#include "vorlaquin/console-apple/versions.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "resources.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/console-apple/jsonapi.hpp"
#include "vorlaquin/console-apple/request.hpp"

namespace vorlaquin::console_apple {

namespace {

// Apple's state names, compared exactly.
constexpr std::array<std::string_view, 5> kEditableStates{"PREPARE_FOR_SUBMISSION",
                                                          "DEVELOPER_REJECTED", "REJECTED",
                                                          "METADATA_REJECTED", "INVALID_BINARY"};
constexpr std::array<std::string_view, 9> kInFlightStates{"ACCEPTED",
                                                          "IN_REVIEW",
                                                          "READY_FOR_REVIEW",
                                                          "WAITING_FOR_REVIEW",
                                                          "PENDING_APPLE_RELEASE",
                                                          "PROCESSING_FOR_APP_STORE",
                                                          "PENDING_DEVELOPER_RELEASE",
                                                          "PROCESSING_FOR_DISTRIBUTION",
                                                          "WAITING_FOR_EXPORT_COMPLIANCE"};

template <std::size_t N>
bool state_in(const std::optional<std::string>& state,
              const std::array<std::string_view, N>& states) {
    return state && std::find(states.begin(), states.end(), *state) != states.end();
}

std::string_view platform_wire(AscPlatform platform) {
    return platform == AscPlatform::Ios ? "IOS" : "MAC_OS";
}

AscPlatform parse_platform(const std::optional<std::string>& text) {
    if (text == "IOS") return AscPlatform::Ios;
    if (text == "MAC_OS") return AscPlatform::MacOs;
    return AscPlatform::Other;
}

std::optional<std::uint64_t> parse_piece(std::string_view piece) {
    if (piece.starts_with('+')) piece.remove_prefix(1);
    if (piece.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : piece) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

Result<AscVersion, AscError> read_version_answer(Json document) {
    return parse_app_store_version(VQ_TRY(single_resource(std::move(document))));
}

// The candidate that the "later wins ties" walks keep: `replaces(best, candidate)` decides.
template <class Keep, class Replaces>
std::optional<AscVersion> pick_version(const std::vector<AscVersion>& versions, Keep keep,
                                       Replaces replaces) {
    std::optional<AscVersion> best;
    for (const auto& version : versions) {
        if (!keep(version)) continue;
        if (!best || replaces(*best, version)) best = version;
    }
    return best;
}

}  // namespace

Result<AscVersion, AscError> parse_app_store_version(const Json& resource) {
    AscVersion version;
    version.id = VQ_TRY(resource_id(resource));
    version.version_string = VQ_TRY(required_attribute(resource, "versionString"));
    version.state = string_attribute(resource, "appVersionState");
    if (!version.state) version.state = string_attribute(resource, "appStoreState");
    version.created_date = string_attribute(resource, "createdDate");
    version.platform = parse_platform(string_attribute(resource, "platform"));
    return version;
}

Result<AscVersionLocalization, AscError> parse_version_localization(const Json& resource) {
    AscVersionLocalization l;
    l.id = VQ_TRY(resource_id(resource));
    l.locale = VQ_TRY(required_attribute(resource, "locale"));
    l.keywords = string_attribute(resource, "keywords");
    l.description = string_attribute(resource, "description");
    l.promotional_text = string_attribute(resource, "promotionalText");
    l.whats_new = string_attribute(resource, "whatsNew");
    l.marketing_url = string_attribute(resource, "marketingUrl");
    l.support_url = string_attribute(resource, "supportUrl");
    return l;
}

Result<std::vector<AscVersion>, AscError> list_app_store_versions(
    const AscClient& client, std::string_view app_id, std::optional<AscPlatform> platform) {
    VQ_TRY(check_resource_id(app_id));
    std::string path = "v1/apps/" + std::string(app_id) + "/appStoreVersions?limit=200";
    if (platform && *platform != AscPlatform::Other) {
        path += "&filter[platform]=" + std::string(platform_wire(*platform));
    }
    auto pages = VQ_TRY(get_all_pages(client, path));
    return parse_each(pages.data, parse_app_store_version);
}

Result<std::vector<AscVersionLocalization>, AscError> list_version_localizations(
    const AscClient& client, std::string_view version_id) {
    VQ_TRY(check_resource_id(version_id));
    auto pages = VQ_TRY(get_all_pages(client, "v1/appStoreVersions/" + std::string(version_id) +
                                                  "/appStoreVersionLocalizations?limit=200"));
    return parse_each(pages.data, parse_version_localization);
}

Result<AscVersion, AscError> create_app_store_version(const AscClient& client,
                                                      std::string_view app_id, AscPlatform platform,
                                                      std::string_view version_string) {
    VQ_TRY(check_resource_id(app_id));
    if (platform == AscPlatform::Other) {
        return unexpected(
            AscError::invalid_input("a new version needs the platform IOS or MAC_OS"));
    }
    const Json body = {
        {"data",
         {{"type", "appStoreVersions"},
          {"attributes",
           {{"platform", platform_wire(platform)}, {"versionString", version_string}}},
          {"relationships", {{"app", {{"data", {{"type", "apps"}, {"id", app_id}}}}}}}}}};
    const std::string url = VQ_TRY(join_api_path(client, "v1/appStoreVersions"));
    return read_version_answer(
        VQ_TRY(send_asc_request(client, netkit::HttpMethod::Post, url, &body)));
}

Result<AscVersion, AscError> set_version_string(const AscClient& client,
                                                std::string_view version_id,
                                                std::string_view version_string) {
    VQ_TRY(check_resource_id(version_id));
    const Json body = {{"data",
                        {{"type", "appStoreVersions"},
                         {"id", version_id},
                         {"attributes", {{"versionString", version_string}}}}}};
    const std::string url =
        VQ_TRY(join_api_path(client, "v1/appStoreVersions/" + std::string(version_id)));
    return read_version_answer(
        VQ_TRY(send_asc_request(client, netkit::HttpMethod::Patch, url, &body)));
}

Result<AscVersionLocalization, AscError> save_version_localization(
    const AscClient& client, std::string_view version_id, std::string_view locale,
    const VersionLocalizationFields& fields, const std::optional<std::string>& existing_id) {
    Json attributes = Json::object();
    put_present(attributes, "keywords", fields.keywords);
    put_present(attributes, "description", fields.description);
    put_present(attributes, "promotionalText", fields.promotional_text);
    put_present(attributes, "whatsNew", fields.whats_new);
    put_present(attributes, "marketingUrl", fields.marketing_url);
    put_present(attributes, "supportUrl", fields.support_url);
    Json document = VQ_TRY(
        save_localization(client,
                          LocalizationWrite{"appStoreVersionLocalizations", "appStoreVersion",
                                            "appStoreVersions", std::string(version_id)},
                          locale, std::move(attributes), existing_id));
    return parse_version_localization(VQ_TRY(single_resource(std::move(document))));
}

std::optional<std::vector<std::uint64_t>> parse_version_numbers(std::string_view version) {
    version = trim_unicode(version);
    std::vector<std::uint64_t> numbers;
    while (true) {
        const auto dot = version.find('.');
        auto number = parse_piece(version.substr(0, dot));
        if (!number) return std::nullopt;
        numbers.push_back(*number);
        if (dot == std::string_view::npos) break;
        version.remove_prefix(dot + 1);
    }
    return numbers;
}

std::strong_ordering compare_versions(std::string_view a, std::string_view b) {
    const auto left = parse_version_numbers(a).value_or(std::vector<std::uint64_t>{});
    const auto right = parse_version_numbers(b).value_or(std::vector<std::uint64_t>{});
    for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
        const std::uint64_t l = i < left.size() ? left[i] : 0;
        const std::uint64_t r = i < right.size() ? right[i] : 0;
        if (l != r) return l <=> r;
    }
    return std::strong_ordering::equal;
}

std::string next_version_string(const std::vector<AscVersion>& versions) {
    auto best = pick_version(
        versions,
        [](const AscVersion& v) { return parse_version_numbers(v.version_string).has_value(); },
        [](const AscVersion& best, const AscVersion& candidate) {
            return compare_versions(best.version_string, candidate.version_string) <= 0;
        });
    if (!best) return "1.0";
    auto numbers = *parse_version_numbers(best->version_string);
    if (numbers.back() == std::numeric_limits<std::uint64_t>::max()) return "1.0";
    ++numbers.back();
    std::string out;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) out += '.';
        out += std::to_string(numbers[i]);
    }
    return out;
}

bool is_editable_version_state(const AscVersion& version) {
    return state_in(version.state, kEditableStates);
}

std::optional<AscVersion> editable_version(const std::vector<AscVersion>& versions) {
    return pick_version(
        versions, is_editable_version_state,
        [](const AscVersion& best, const AscVersion& candidate) {
            const auto order = compare_versions(candidate.version_string, best.version_string);
            if (order != 0) return order > 0;
            if (!best.created_date) return true;
            return candidate.created_date && *best.created_date <= *candidate.created_date;
        });
}

std::optional<AscAppInfo> editable_app_info(const std::vector<AscAppInfo>& app_infos) {
    auto it = std::find_if(app_infos.begin(), app_infos.end(), [](const AscAppInfo& info) {
        return state_in(info.state, kEditableStates);
    });
    if (it == app_infos.end()) return std::nullopt;
    return *it;
}

bool is_in_flight_version_state(const AscVersion& version) {
    return state_in(version.state, kInFlightStates);
}

std::optional<AscVersion> latest_in_flight_version(const std::vector<AscVersion>& versions) {
    return pick_version(versions, is_in_flight_version_state,
                        [](const AscVersion& best, const AscVersion& candidate) {
                            return compare_versions(best.version_string,
                                                    candidate.version_string) <= 0;
                        });
}

std::optional<BlockingVersion> blocking_version(const AscVersion& version) {
    if (!is_in_flight_version_state(version)) return std::nullopt;
    return BlockingVersion{version.version_string, *version.state};
}

}  // namespace vorlaquin::console_apple
