#include "vorlaquin/engine/optimizer/links.hpp"

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/netkit/url.hpp"

namespace vorlaquin::engine {

ApiStatus check_listing_link(std::string_view label, std::string_view text) {
    const auto refused = [&](std::string_view what) -> ApiStatus {
        return unexpected(
            api_error(codes::invalid_input, "the " + std::string(label) + std::string(what)));
    };
    auto parts = netkit::parse_url(text);
    if (!parts) return refused(" is not a valid link");
    const std::string scheme = ascii_lower(parts->scheme);
    if ((scheme != "http" && scheme != "https") || !parts->host || parts->host->empty()) {
        return refused(" must start with https://");
    }
    if (text.size() > kListingLinkMaxBytes) {
        return refused(" is longer than " + std::to_string(kListingLinkMaxBytes) + " characters");
    }
    return {};
}

bool contact_email_looks_right(std::string_view text) {
    if (text.empty() || text.size() > kContactEmailMaxBytes || text.back() == '.') return false;
    for (std::size_t pos = 0; pos < text.size();) {
        if (is_unicode_whitespace(decode_utf8(text, pos))) return false;
    }
    const std::size_t at = text.find('@');
    if (at == std::string_view::npos || at == 0) return false;
    return text.find('.', at + 1) != std::string_view::npos;
}

std::map<std::string, LocaleLinks> links_by_locale(const OptimizerDoc& doc,
                                                   std::span<const std::string> locales) {
    std::map<std::string, LocaleLinks> out;
    const ListingLinks& links = doc.state.links;
    if (!links.publish) return out;
    const std::string main_locale = doc.state.main_locale.value_or("en-US");
    for (const std::string& locale : locales) {
        if (!links.all_languages && !iequals_ascii(locale, main_locale)) continue;
        out.emplace(locale, LocaleLinks{links.whats_new, links.marketing_url, links.support_url,
                                        links.privacy_url});
    }
    return out;
}

}  // namespace vorlaquin::engine
