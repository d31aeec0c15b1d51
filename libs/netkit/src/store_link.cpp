#include "vorlaquin/netkit/store_link.hpp"

#include <arpa/inet.h>

#include <array>

#include "curl_handles.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::netkit {

namespace {

// Apple's web pages, Google's web pages, the App Store's image CDN, Google's static content CDN
// and Google's user-content CDN (Play icons and screenshots), in the order they are tried.
constexpr std::array<std::string_view, 5> store_link_domains{
    "apple.com", "google.com", "mzstatic.com", "gstatic.com", "googleusercontent.com"};

bool is_ip_literal(const std::string& host) {
    if (!host.empty() && host.front() == '[') return true;
    unsigned char v4[4];
    if (inet_pton(AF_INET, host.c_str(), v4) == 1) return true;
    // Numeric forms that URL parsers read as IPv4 (a last label that is all digits, or hex).
    const auto dot = host.find_last_of('.');
    const std::string_view last =
        dot == std::string::npos ? std::string_view(host) : std::string_view(host).substr(dot + 1);
    if (last.empty()) return false;
    bool digits = true;
    for (char c : last) digits = digits && c >= '0' && c <= '9';
    if (digits) return true;
    return last.size() > 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X');
}

}  // namespace

bool is_allowed_store_host(std::string_view host) {
    const std::string lower = ascii_lower(host);
    for (std::string_view domain : store_link_domains) {
        if (lower == domain) return true;
        if (lower.size() > domain.size() + 1 && lower.ends_with(domain) &&
            lower[lower.size() - domain.size() - 1] == '.') {
            return true;
        }
    }
    return false;
}

std::optional<std::string> safe_store_link(std::string_view link) {
    const std::string_view text = trim_unicode(link);
    if (text.empty()) return std::nullopt;
    detail::CurlUrl url;
    if (!url.get()) return std::nullopt;
    if (url.set(CURLUPART_URL, std::string(text), 0) != CURLUE_OK) return std::nullopt;
    std::string scheme;
    if (url.get(CURLUPART_SCHEME, scheme) != CURLUE_OK || ascii_lower(scheme) != "https") {
        return std::nullopt;
    }
    std::string part;
    if (url.get(CURLUPART_USER, part) == CURLUE_OK) return std::nullopt;
    if (url.get(CURLUPART_PASSWORD, part) == CURLUE_OK) return std::nullopt;
    if (url.get(CURLUPART_OPTIONS, part) == CURLUE_OK) return std::nullopt;
    // With CURLU_NO_DEFAULT_PORT an explicit 443 reads as no port at all.
    if (url.get(CURLUPART_PORT, part, CURLU_NO_DEFAULT_PORT) == CURLUE_OK) return std::nullopt;
    std::string host;
    if (url.get(CURLUPART_HOST, host) != CURLUE_OK || host.empty()) return std::nullopt;
    if (is_ip_literal(host) || !is_allowed_store_host(host)) return std::nullopt;
    const std::string lower_host = ascii_lower(host);
    if (lower_host != host && url.set(CURLUPART_HOST, lower_host) != CURLUE_OK) return std::nullopt;
    if (url.set(CURLUPART_SCHEME, "https") != CURLUE_OK) return std::nullopt;
    std::string out;
    if (url.get(CURLUPART_URL, out, CURLU_NO_DEFAULT_PORT) != CURLUE_OK) return std::nullopt;
    return out;
}

AppSummary sanitize_app_summary(const AppSummary& app) {
    AppSummary out = app;
    if (out.icon_url) out.icon_url = safe_store_link(*out.icon_url);
    if (out.store_url) out.store_url = safe_store_link(*out.store_url);
    return out;
}

}  // namespace vorlaquin::netkit
