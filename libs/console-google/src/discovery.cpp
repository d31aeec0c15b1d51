#include "vorlaquin/console-google/discovery.hpp"

#include <algorithm>
#include <functional>

#include <nlohmann/json.hpp>

#include "decode.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/netkit/api.hpp"
#include "vorlaquin/netkit/json_read.hpp"

namespace vorlaquin::console_google {

namespace {

using K = PlayError::Kind;

struct SearchPage {
    std::vector<DiscoveredPlayApp> apps;  // trimmed, blank names dropped; repeats still in
    std::optional<std::string> next_page_token;
};

// A member of a record given twice: the records here are the page and each of its apps.
std::optional<std::string> repeated_record_member(
    const std::vector<netkit::RepeatedMember>& repeated) {
    for (const auto& member : repeated) {
        const auto& path = member.path;
        const bool in_page = path.empty() && (member.key == "apps" || member.key == "nextPageToken");
        const bool in_app = path.size() == 2 && path[0] == "apps" &&
                            (member.key == "packageName" || member.key == "displayName");
        if (in_page || in_app) return "duplicate field `" + member.key + "`";
    }
    return std::nullopt;
}

Result<DiscoveredPlayApp, std::string> read_wire_app(const Json& value) {
    VQ_TRY(detail::expect_record(value, "WireApp"));
    const auto package = VQ_TRY(detail::optional_text(value, "packageName"));
    auto display = VQ_TRY(detail::optional_text(value, "displayName"));
    DiscoveredPlayApp app;
    if (package) app.package_name = std::string(trim_unicode(*package));
    if (display && !trim_unicode(*display).empty()) app.display_name = std::move(display);
    return app;
}

Result<SearchPage, std::string> read_search_page(std::string_view body) {
    std::vector<netkit::RepeatedMember> repeated;
    auto document = netkit::read_json_document(body, repeated);
    if (!document) return unexpected(document.error().text());
    if (auto member = repeated_record_member(repeated)) return unexpected(std::move(*member));
    VQ_TRY(detail::expect_record(*document, "SearchPage"));
    SearchPage page;
    page.next_page_token = VQ_TRY(detail::optional_text(*document, "nextPageToken"));
    const auto apps = document->find("apps");
    if (apps == document->end()) return page;
    if (!apps->is_array()) {
        return unexpected("invalid type: " + detail::json_kind(*apps) + ", expected a sequence");
    }
    for (const auto& item : *apps) {
        auto app = VQ_TRY(read_wire_app(item));
        if (!app.package_name.empty()) page.apps.push_back(std::move(app));
    }
    return page;
}

}  // namespace

Result<std::string, PlayError> apps_search_url(std::string_view base,
                                               const std::optional<std::string>& page_token) {
    QueryPairs query{{"pageSize", std::to_string(kDiscoveryPageSize)}};
    if (page_token) query.emplace_back("pageToken", *page_token);
    std::string url = VQ_TRY(play_request_url(base, "./apps:search", query));
    if (!netkit::same_origin(url, base)) {
        return unexpected(PlayError::of(K::RefusedHost, netkit::url_host(url)));
    }
    return url;
}

Result<netkit::HttpResponse, PlayError> apps_search_attempt(const PlayReportingClient& client,
                                                            const std::string& url) {
    const std::string token = VQ_TRY(play_access_token(client.token_source, client.http));
    netkit::RequestSpec spec(url);
    // The header lives only in this request; the HTTP kit never logs request headers.
    spec.headers.emplace_back("Authorization", "Bearer " + token);
    auto sent = netkit::send_raw(client.http, spec);
    if (!sent) return unexpected(play_network_error(sent.error()));
    return std::move(*sent);
}

Result<std::vector<DiscoveredPlayApp>, PlayError> list_play_apps(
    const PlayReportingClient& client) {
    std::vector<DiscoveredPlayApp> found;
    std::optional<std::string> token;
    for (std::size_t pages = 0; pages < kDiscoveryMaxPages; ++pages) {
        const std::string url = VQ_TRY(apps_search_url(client.base, token));
        const std::function<Result<netkit::HttpResponse, PlayError>()> attempt = [&] {
            return apps_search_attempt(client, url);
        };
        const auto answer = VQ_TRY(netkit::send_with_refresh<PlayError>(
            attempt, [&] { invalidate_play_token(client.token_source); }));
        if (answer.status < 200 || answer.status > 299) {
            return unexpected(play_error_for_status(answer.status, answer.body, std::nullopt));
        }
        if (answer.body_too_large) {
            return unexpected(PlayError::of(K::Network, "apps:search: response body too large"));
        }
        auto page = read_search_page(answer.body);
        if (!page) return unexpected(PlayError::of(K::Unexpected, "apps:search: " + page.error()));
        for (auto& app : page->apps) {
            const bool seen = std::any_of(found.begin(), found.end(), [&](const auto& known) {
                return known.package_name == app.package_name;
            });
            if (!seen) found.push_back(std::move(app));
        }
        if (!page->next_page_token || page->next_page_token->empty()) break;
        token = std::move(page->next_page_token);
    }
    return found;
}

}  // namespace vorlaquin::console_google
