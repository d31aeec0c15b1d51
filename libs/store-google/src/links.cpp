#include "vorlaquin/store-google/links.hpp"

#include <memory>

#include <curl/curl.h>

#include "vorlaquin/base/text.hpp"

namespace vorlaquin::store_google {

namespace {

struct CurlUrlFree {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using CurlUrlHandle = std::unique_ptr<CURLU, CurlUrlFree>;

std::optional<std::string> url_part(CURLU* url, CURLUPart part) {
    char* value = nullptr;
    if (curl_url_get(url, part, &value, 0) != CURLUE_OK || value == nullptr) return std::nullopt;
    std::string out(value);
    curl_free(value);
    return out;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The form-urlencoded parser's decoding: "+" is a space; "%XX" a byte; a lone "%" stays.
std::string form_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
                   hex_value(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::string_view without_trailing_slashes(std::string_view path) {
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    return path;
}

bool is_app_link(CURLU* url) {
    const auto scheme = url_part(url, CURLUPART_SCHEME);
    const auto host = url_part(url, CURLUPART_HOST);
    if (!scheme || !host) return false;
    const std::string lower_scheme = ascii_lower(*scheme);
    if (lower_scheme == "market") return *host == "details";
    if (lower_scheme != "http" && lower_scheme != "https") return false;
    // Hosts of http(s) URLs compare without case, as a browser's URL parser lower-cases them.
    if (ascii_lower(*host) != kPlayWebHost) return false;
    const auto path = url_part(url, CURLUPART_PATH);
    return path && without_trailing_slashes(*path) == "/store/apps/details";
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
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view piece = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (piece.empty()) continue;
        const std::size_t eq = piece.find('=');
        const std::string name = form_decode(piece.substr(0, eq));
        if (name != key) continue;
        const std::string value =
            eq == std::string_view::npos ? std::string{} : form_decode(piece.substr(eq + 1));
        const std::string_view trimmed = trim_unicode(value);
        if (!trimmed.empty()) return std::string(trimmed);
    }
    return std::nullopt;
}

Result<PlayLink, PlayStoreError> parse_play_link(std::string_view text) {
    auto fail = [&] { return unexpected(PlayStoreError::not_app_url(std::string(text))); };
    const std::string candidate(trim_unicode(text));
    CurlUrlHandle url(curl_url());
    if (!url) return fail();
    if (curl_url_set(url.get(), CURLUPART_URL, candidate.c_str(), CURLU_NON_SUPPORT_SCHEME) !=
        CURLUE_OK) {
        return fail();
    }
    if (!is_app_link(url.get())) return fail();
    const std::string query = url_part(url.get(), CURLUPART_QUERY).value_or("");
    auto id = query_value(query, "id");
    if (!id || !looks_like_package_name(*id)) return fail();
    PlayLink link;
    link.id = std::move(*id);
    if (auto gl = query_value(query, "gl")) link.gl = ascii_lower(*gl);
    link.hl = query_value(query, "hl");
    return link;
}

}  // namespace vorlaquin::store_google
