#include "vorlaquin/store-google/links.hpp"

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/netkit/form.hpp"
#include "vorlaquin/netkit/url.hpp"

namespace vorlaquin::store_google {

namespace {

std::string_view without_trailing_slashes(std::string_view path) {
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    return path;
}

bool is_app_link(const netkit::UrlParts& url) {
    if (!url.host) return false;
    const std::string lower_scheme = ascii_lower(url.scheme);
    if (lower_scheme == "market") return *url.host == "details";
    if (lower_scheme != "http" && lower_scheme != "https") return false;
    // Hosts of http(s) URLs compare without case, as a browser's URL parser lower-cases them.
    if (ascii_lower(*url.host) != kPlayWebHost) return false;
    return without_trailing_slashes(url.path) == "/store/apps/details";
}

}  // namespace

bool looks_like_package_name(std::string_view text) {
    std::size_t parts = 0;
    std::size_t part_length = 0;
    for (char c : text) {
        if (c == '.') {
            if (part_length == 0) return false;
            ++parts;
            part_length = 0;
            continue;
        }
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
        ++part_length;
    }
    if (part_length == 0) return false;
    return parts + 1 >= 2;
}

std::optional<std::string> query_value(std::string_view query, std::string_view key) {
    for (const auto& [name, value] : netkit::form_decode_pairs(query)) {
        if (name != key) continue;
        const std::string_view trimmed = trim_unicode(value);
        if (!trimmed.empty()) return std::string(trimmed);
    }
    return std::nullopt;
}

Result<PlayLink, PlayStoreError> parse_play_link(std::string_view text) {
    auto fail = [&] { return unexpected(PlayStoreError::not_app_url(std::string(text))); };
    const auto url = netkit::parse_url(trim_unicode(text));
    if (!url || !is_app_link(*url)) return fail();
    const std::string& query = url->query;
    auto id = query_value(query, "id");
    if (!id || !looks_like_package_name(*id)) return fail();
    PlayLink link;
    link.id = std::move(*id);
    if (auto gl = query_value(query, "gl")) link.gl = ascii_lower(*gl);
    link.hl = query_value(query, "hl");
    return link;
}

}  // namespace vorlaquin::store_google
