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

}  // namespace vorlaquin::netkit
