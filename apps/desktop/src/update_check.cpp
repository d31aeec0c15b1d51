#include "update_check.hpp"

#include <charconv>

#include <nlohmann/json.hpp>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::desktop {

namespace {

struct Version {
    long major = 0, minor = 0, patch = 0;
    bool pre_release = false;
};

std::optional<Version> parse_version(std::string_view text) {
    text = trim_ascii(text);
    if (text.starts_with('v') || text.starts_with('V')) text.remove_prefix(1);
    if (auto plus = text.find('+'); plus != std::string_view::npos) text = text.substr(0, plus);
    Version v;
    if (auto dash = text.find('-'); dash != std::string_view::npos) {
        v.pre_release = true;
        text = text.substr(0, dash);
    }
    long* parts[] = {&v.major, &v.minor, &v.patch};
    for (int i = 0; i < 3; ++i) {
        const auto dot = text.find('.');
        const auto piece = text.substr(0, dot);
        if (piece.empty()) return std::nullopt;
        auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), *parts[i]);
        if (ec != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
        if ((i < 2) != (dot != std::string_view::npos)) return std::nullopt;
        if (dot != std::string_view::npos) text.remove_prefix(dot + 1);
    }
    return v;
}

}  // namespace

bool is_newer_version(std::string_view candidate, std::string_view current) {
    auto a = parse_version(candidate);
    auto b = parse_version(current);
    if (!a || !b) return false;
    auto key = [](const Version& v) {
        return std::tuple(v.major, v.minor, v.patch, v.pre_release ? 0 : 1);
    };
    return key(*a) > key(*b);
}

Result<UpdateCheckResult, std::string> check_update_feed(const UpdaterConfig& updater,
                                                         const netkit::HttpClient& client,
                                                         std::string_view current_version) {
    UpdateCheckResult result{std::string(current_version), std::nullopt, std::nullopt};
    if (updater.endpoints.empty()) return result;
    const auto url = fill_update_endpoint(updater.endpoints.front(), update_target(), build_arch(),
                                          current_version);
    netkit::RequestSpec spec(url);
    spec.headers.emplace_back("Accept", "application/json");
    auto response = netkit::send_raw(client, spec);
    if (!response) return unexpected(netkit::display_net_error(response.error()));
    if (response->status == 204) return result;
    if (response->status != 200) {
        return unexpected("update feed answered HTTP " + std::to_string(response->status));
    }
    auto json = nlohmann::json::parse(response->body, nullptr, false);
    if (!json.is_object() || !json.contains("version") || !json["version"].is_string()) {
        return unexpected(std::string("update feed answer has no version"));
    }
    auto version = json["version"].get<std::string>();
    if (!is_newer_version(version, current_version)) return result;
    result.latest = std::move(version);
    if (auto it = json.find("notes"); it != json.end() && it->is_string()) {
        result.notes = it->get<std::string>();
    }
    return result;
}

void auto_update_check(UpdateCheckTarget& target, Clock& clock, std::stop_token stop) {
    if (!clock.sleep_for(auto_update_delay, stop) || stop.stop_requested()) return;
    auto enabled = target.auto_update_enabled();
    if (!enabled || !*enabled) return;
    if (auto checked = target.run_updates_check(); !checked) {
        log_event(LogLevel::info, "vorlaquin_desktop_lib", "automatic update check failed",
                  {{"error", checked.error()}});
    }
}

}  // namespace vorlaquin::desktop
