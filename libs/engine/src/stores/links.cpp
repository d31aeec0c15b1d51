#include "vorlaquin/engine/stores/links.hpp"

#include <re2/re2.h>

#include "vorlaquin/base/text.hpp"

namespace vorlaquin::engine {

namespace {

constexpr std::string_view kTrailing = ".,!:;?";

const RE2& link_pattern() {
    static const RE2 pattern(R"((https?://[^\s<>"')\]]+))");
    return pattern;
}

}  // namespace

std::optional<FoundLink> next_link(std::string_view text, std::size_t from) {
    if (from > text.size()) return std::nullopt;
    re2::StringPiece input(text.data() + from, text.size() - from);
    re2::StringPiece match;
    if (!RE2::FindAndConsume(&input, link_pattern(), &match)) return std::nullopt;
    std::string_view url(match.data(), match.size());
    while (!url.empty() && kTrailing.find(url.back()) != std::string_view::npos) {
        url.remove_suffix(1);
    }
    return FoundLink{std::string(url), static_cast<std::size_t>(input.data() - text.data())};
}

std::vector<std::string> find_urls(std::string_view text) {
    std::vector<std::string> urls;
    std::size_t at = 0;
    while (auto link = next_link(text, at)) {
        urls.push_back(std::move(link->url));
        at = link->end;
    }
    return urls;
}

std::string link_host(std::string_view link) {
    std::string_view host = link;
    if (const auto scheme = link.find("://"); scheme != std::string_view::npos) {
        host = link.substr(scheme + 3);
        host = host.substr(0, host.find("://"));
    }
    host = host.substr(0, host.find_first_of("/?#"));
    while (host.starts_with("www.")) host.remove_prefix(4);
    return ascii_lower(host);
}

}  // namespace vorlaquin::engine
