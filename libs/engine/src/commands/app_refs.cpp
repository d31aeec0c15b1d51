#include "app_refs.hpp"

#include <algorithm>
#include <vector>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/netkit/form.hpp"
#include "vorlaquin/netkit/url.hpp"
#include "vorlaquin/store-google/links.hpp"

namespace vorlaquin::engine {

namespace {

// The App Store's current web host and the older iTunes one.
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

// The digits of the first path segment written `id<digits>`.
std::optional<std::string> id_from_path(const std::vector<std::string_view>& segments) {
    for (std::string_view segment : segments) {
        if (segment.size() > 2 && segment.starts_with("id") && all_digits(segment.substr(2))) {
            return std::string(segment.substr(2));
        }
    }
    return std::nullopt;
}

// The first `id` query pair whose decoded value is all digits.
std::optional<std::string> id_from_query(std::string_view query) {
    for (auto& [name, value] : netkit::form_decode_pairs(query)) {
        if (name == "id" && all_digits(value)) return std::move(value);
    }
    return std::nullopt;
}

std::vector<std::string_view> path_segments(std::string_view path) {
    std::vector<std::string_view> out;
    if (!path.starts_with('/')) return out;
    path.remove_prefix(1);
    while (true) {
        const std::size_t slash = path.find('/');
        out.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return out;
}

ApiResult<AppRef> parse_play_ref(std::string_view text) {
    const std::string_view trimmed = trim_unicode(text);
    if (store_google::looks_like_package_name(trimmed)) return AppRef{std::string(trimmed), {}};
    auto link = store_google::parse_play_link(text);
    if (!link) return unexpected(api_error_invalid_input(display_store_google_error(link.error())));
    return AppRef{std::move(link->id), std::move(link->gl)};
}

ApiResult<AppRef> parse_app_store_ref(std::string_view text) {
    const std::string trimmed(trim_unicode(text));
    if (all_digits(trimmed)) return AppRef{trimmed, {}};
    auto fail = [&](std::string_view reason) {
        return unexpected(
            api_error_invalid_input("invalid input: '" + trimmed + "': " + std::string(reason)));
    };
    const auto url = netkit::parse_url_parts(trimmed);
    if (!url) return fail(url.error());
    const bool app_store_host =
        std::any_of(std::begin(kAppStoreHosts), std::end(kAppStoreHosts),
                    [&](std::string_view known) { return ascii_lower(url->host) == known; });
    if (!app_store_host) return fail("not an App Store link");
    const auto segments = path_segments(url->path);
    auto id = id_from_path(segments);
    if (!id) id = id_from_query(url->query);
    if (!id) return fail("no app id in link");
    AppRef ref{std::move(*id), {}};
    if (!segments.empty() && segments.front().size() == 2 && is_ascii_letter(segments.front()[0]) &&
        is_ascii_letter(segments.front()[1])) {
        ref.country = ascii_lower(segments.front());
    }
    return ref;
}

}  // namespace

ApiResult<std::optional<std::int64_t>> parse_optional_id(std::string_view kind,
                                                         const std::optional<std::string>& text) {
    if (!text || trim_unicode(*text).empty()) return std::optional<std::int64_t>{};
    return std::optional<std::int64_t>{VQ_TRY(parse_id(kind, *text))};
}

ApiResult<AppRef> parse_app_ref(Store store, std::string_view text) {
    return store == Store::google ? parse_play_ref(text) : parse_app_store_ref(text);
}

}  // namespace vorlaquin::engine
