#include "vorlaquin/netkit/url.hpp"

#include "curl_handles.hpp"

namespace vorlaquin::netkit {

Result<UrlParts, std::string> parse_url_parts(std::string_view text) {
    detail::CurlUrl url;
    if (url.get() == nullptr)
        return unexpected(std::string(curl_url_strerror(CURLUE_OUT_OF_MEMORY)));
    const CURLUcode set = url.set(CURLUPART_URL, std::string(text), CURLU_NON_SUPPORT_SCHEME);
    if (set != CURLUE_OK) return unexpected(std::string(curl_url_strerror(set)));
    UrlParts parts;
    url.get(CURLUPART_SCHEME, parts.scheme);
    url.get(CURLUPART_HOST, parts.host);
    url.get(CURLUPART_PATH, parts.path);
    url.get(CURLUPART_QUERY, parts.query);
    return parts;
}

}  // namespace vorlaquin::netkit
