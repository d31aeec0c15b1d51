#include "vorlaquin/netkit/url.hpp"

#include "curl_handles.hpp"

namespace vorlaquin::netkit {

Result<UrlParts, std::string> parse_url(std::string_view text) {
    detail::CurlUrl url;
    if (!url.get()) return unexpected(std::string("out of memory"));
    if (const CURLUcode rc = url.set(CURLUPART_URL, std::string(text), CURLU_NON_SUPPORT_SCHEME);
        rc != CURLUE_OK) {
        return unexpected(std::string(curl_url_strerror(rc)));
    }
    UrlParts parts;
    url.get(CURLUPART_SCHEME, parts.scheme);
    std::string host;
    if (url.get(CURLUPART_HOST, host) == CURLUE_OK) parts.host = std::move(host);
    url.get(CURLUPART_PATH, parts.path);
    url.get(CURLUPART_QUERY, parts.query);
    std::string userinfo;
    parts.has_userinfo = url.get(CURLUPART_USER, userinfo) == CURLUE_OK ||
                         url.get(CURLUPART_PASSWORD, userinfo) == CURLUE_OK;
    return parts;
}

Result<std::string, std::string> resolve_url(std::string_view base, std::string_view reference) {
    detail::CurlUrl url;
    if (!url.get()) return unexpected(std::string("out of memory"));
    if (const CURLUcode rc = url.set(CURLUPART_URL, std::string(base), CURLU_NON_SUPPORT_SCHEME);
        rc != CURLUE_OK) {
        return unexpected(std::string(curl_url_strerror(rc)));
    }
    if (const CURLUcode rc =
            url.set(CURLUPART_URL, std::string(reference), CURLU_NON_SUPPORT_SCHEME);
        rc != CURLUE_OK) {
        return unexpected(std::string(curl_url_strerror(rc)));
    }
    std::string out;
    url.get(CURLUPART_URL, out);
    return out;
}

std::string encode_path_segment(std::string_view text) {
    constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~';
        if (unreserved) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0x0F]);
        }
    }
    return out;
}

Result<std::string, std::string> append_path_segments(std::string_view base,
                                                      std::span<const std::string_view> segments) {
    detail::CurlUrl url;
    if (!url.get()) return unexpected(std::string("out of memory"));
    if (const CURLUcode rc = url.set(CURLUPART_URL, std::string(base), CURLU_NON_SUPPORT_SCHEME);
        rc != CURLUE_OK) {
        return unexpected(std::string(curl_url_strerror(rc)));
    }
    std::string host;
    if (url.get(CURLUPART_HOST, host) != CURLUE_OK || host.empty()) {
        return unexpected(std::string("URL has no host"));
    }
    curl_url_set(url.get(), CURLUPART_QUERY, nullptr, 0);
    curl_url_set(url.get(), CURLUPART_FRAGMENT, nullptr, 0);
    std::string out;
    if (const CURLUcode rc = url.get(CURLUPART_URL, out); rc != CURLUE_OK) {
        return unexpected(std::string(curl_url_strerror(rc)));
    }
    // The segments are appended as text: the URL parser would write their escapes in lower case.
    if (out.ends_with('/')) out.pop_back();
    for (const auto segment : segments) {
        out += '/';
        out += encode_path_segment(segment);
    }
    return out;
}

}  // namespace vorlaquin::netkit
