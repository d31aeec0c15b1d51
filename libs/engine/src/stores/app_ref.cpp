#include "vorlaquin/engine/stores/app_ref.hpp"

#include <vector>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/netkit/form.hpp"
#include "vorlaquin/netkit/url.hpp"
#include "vorlaquin/store-google/links.hpp"

namespace vorlaquin::engine {

namespace {

// The current App Store web host and the older iTunes one.
constexpr std::string_view kAppStoreHosts[] = {"apps.apple.com", "itunes.apple.com"};

bool all_digits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool is_ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The texts between "/" after the leading one; none unless the path begins with "/".
std::vector<std::string_view> path_segments(std::string_view path) {
    std::vector<std::string_view> segments;
    if (path.empty() || path.front() != '/') return segments;
    path.remove_prefix(1);
    while (true) {
        const std::size_t slash = path.find('/');
        segments.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return segments;
}

ApiResult<AppRef> play_app_ref(std::string_view text) {
    const std::string_view trimmed = trim_unicode(text);
    if (store_google::looks_like_package_name(trimmed)) return AppRef{std::string(trimmed), {}};
    auto link = store_google::parse_play_link(trimmed);
    if (!link) {
        return unexpected(
            api_error_invalid_input("not a Google Play app URL: " + std::string(text)));
    }
    return AppRef{std::move(link->id), std::move(link->gl)};
}

ApiResult<AppRef> apple_app_ref(std::string_view text) {
    const std::string trimmed(trim_unicode(text));
    if (all_digits(trimmed)) return AppRef{trimmed, {}};
    auto refuse = [&](std::string_view reason) {
        return unexpected(
            api_error_invalid_input("invalid input: '" + trimmed + "': " + std::string(reason)));
    };
    auto url = netkit::parse_url(trimmed);
    if (!url) return refuse(url.error());
    bool known_host = false;
    for (std::string_view h : kAppStoreHosts) {
        known_host = known_host || (url->host && ascii_lower(*url->host) == h);
    }
    if (!known_host) return refuse("not an App Store link");

    const auto segments = path_segments(url->path);
    std::optional<std::string> id;
    for (std::string_view segment : segments) {
        if (segment.size() > 2 && segment.starts_with("id") && all_digits(segment.substr(2))) {
            id = std::string(segment.substr(2));
            break;
        }
    }
    if (!id) {
        for (auto& [key, value] : netkit::form_decode_pairs(url->query)) {
            if (key == "id" && all_digits(value)) {
                id = std::move(value);
                break;
            }
        }
    }
    if (!id) return refuse("no app id in link");

    AppRef ref{std::move(*id), {}};
    if (!segments.empty() && segments.front().size() == 2 && is_ascii_letter(segments.front()[0]) &&
        is_ascii_letter(segments.front()[1])) {
        ref.country = ascii_lower(segments.front());
    }
    return ref;
}

}  // namespace

ApiResult<AppRef> parse_app_ref(Store store, std::string_view text) {
    return store == Store::google ? play_app_ref(text) : apple_app_ref(text);
}

}  // namespace vorlaquin::engine
