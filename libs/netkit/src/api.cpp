#include "vorlaquin/netkit/api.hpp"

#include <arpa/inet.h>

#include <cstring>

#include "curl_handles.hpp"
#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/netkit/json_read.hpp"

namespace vorlaquin::netkit {

namespace {

struct Origin {
    std::string scheme;
    std::string host;
    std::string port;
};

// The tuple origin of a URL; nullopt for an opaque one.
std::optional<Origin> origin_of(std::string_view text) {
    detail::CurlUrl url;
    if (url.set(CURLUPART_URL, std::string(text), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        return std::nullopt;
    }
    Origin o;
    url.get(CURLUPART_SCHEME, o.scheme);
    o.scheme = ascii_lower(o.scheme);
    if (o.scheme != "http" && o.scheme != "https" && o.scheme != "ws" && o.scheme != "wss" &&
        o.scheme != "ftp") {
        return std::nullopt;
    }
    if (url.get(CURLUPART_HOST, o.host) != CURLUE_OK || o.host.empty()) return std::nullopt;
    o.host = ascii_lower(o.host);
    url.get(CURLUPART_PORT, o.port, CURLU_DEFAULT_PORT);
    return o;
}

}  // namespace

namespace detail {
void log_refresh_retry() {
    log_event(LogLevel::debug, "netkit::api",
              "API returned 401; refreshing credentials and retrying once");
}
}  // namespace detail

Result<Json, ApiFailure> read_json_response(const HttpResponse& response) {
    std::optional<std::uint64_t> retry_secs;
    if (response.retry_after) {
        retry_secs = static_cast<std::uint64_t>(
            std::chrono::ceil<std::chrono::seconds>(*response.retry_after).count());
    }
    if (response.status < 200 || response.status > 299) {
        ApiFailure f;
        f.kind = ApiFailure::Kind::Http;
        f.status = response.status;
        std::string body;
        for (std::size_t pos = 0; pos < response.body.size();) {
            append_utf8(body, decode_utf8(response.body, pos));
        }
        f.body = std::move(body);
        f.retry_after_secs = retry_secs;
        return unexpected(std::move(f));
    }
    std::string_view trimmed = trim_unicode(response.body);
    if (trimmed.empty()) return Json(nullptr);
    auto parsed = read_json_document(trimmed);
    if (!parsed) {
        ApiFailure f;
        f.kind = ApiFailure::Kind::Decode;
        f.message = parsed.error().text();
        return unexpected(std::move(f));
    }
    return std::move(*parsed);
}

bool same_origin(std::string_view a, std::string_view b) {
    auto oa = origin_of(a);
    auto ob = origin_of(b);
    return oa && ob && oa->scheme == ob->scheme && oa->host == ob->host && oa->port == ob->port;
}

std::string url_host(std::string_view text) {
    detail::CurlUrl url;
    if (url.set(CURLUPART_URL, std::string(text), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        return {};
    }
    std::string host;
    url.get(CURLUPART_HOST, host);
    return host;
}

bool is_loopback_host(std::string_view host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    if (iequals_ascii(host, "localhost")) return true;
    const std::string text(host);
    unsigned char v4[4];
    if (inet_pton(AF_INET, text.c_str(), v4) == 1) return v4[0] == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
        return std::memcmp(&v6, &in6addr_loopback, sizeof v6) == 0;
    }
    return false;
}

bool is_credential_host(std::string_view text, std::string_view expected_host) {
    detail::CurlUrl url;
    if (url.set(CURLUPART_URL, std::string(text), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        return false;
    }
    std::string host, scheme;
    if (url.get(CURLUPART_HOST, host) != CURLUE_OK || host.empty()) return false;
    url.get(CURLUPART_SCHEME, scheme);
    if (iequals_ascii(host, expected_host) && scheme == "https") return true;
    // Loopback hosts serve the tests and local set-ups; they are trusted only when the client
    // itself was pointed at one, never because a server's link says so.
    return is_loopback_host(host) && is_loopback_host(expected_host);
}

}  // namespace vorlaquin::netkit
