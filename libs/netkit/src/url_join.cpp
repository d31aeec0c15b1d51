#include "vorlaquin/netkit/url_join.hpp"

#include "curl_handles.hpp"

namespace vorlaquin::netkit {

Result<std::string, std::string> resolve_url(std::string_view base, std::string_view reference) {
    detail::CurlUrl url;
    CURLUcode rc = url.set(CURLUPART_URL, std::string(base), CURLU_NON_SUPPORT_SCHEME);
    // With a URL already set, curl reads the next one as a reference relative to it.
    if (rc == CURLUE_OK)
        rc = url.set(CURLUPART_URL, std::string(reference), CURLU_NON_SUPPORT_SCHEME);
    if (rc != CURLUE_OK) return unexpected(std::string(curl_url_strerror(rc)));
    std::string out;
    url.get(CURLUPART_URL, out);
    return out;
}

}  // namespace vorlaquin::netkit
