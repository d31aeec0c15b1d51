#include "vorlaquin/netkit/url.hpp"

#include "curl_handles.hpp"

namespace vorlaquin::netkit {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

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

}  // namespace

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
    return parts;
}

std::vector<std::pair<std::string, std::string>> query_pairs(std::string_view query) {
    std::vector<std::pair<std::string, std::string>> pairs;
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view piece = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (piece.empty()) continue;
        const std::size_t eq = piece.find('=');
        pairs.emplace_back(
            form_decode(piece.substr(0, eq)),
            eq == std::string_view::npos ? std::string{} : form_decode(piece.substr(eq + 1)));
    }
    return pairs;
}

}  // namespace vorlaquin::netkit
