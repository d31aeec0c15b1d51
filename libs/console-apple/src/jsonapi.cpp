#include "vorlaquin/console-apple/jsonapi.hpp"

#include "vorlaquin/base/json.hpp"
#include "vorlaquin/console-apple/request.hpp"
#include "vorlaquin/netkit/url.hpp"

namespace vorlaquin::console_apple {

namespace {

void append_list(const Json& document, const char* member, std::vector<Json>& out) {
    auto it = document.find(member);
    if (it == document.end() || !it->is_array()) return;
    out.insert(out.end(), it->begin(), it->end());
}

}  // namespace

Result<std::string, AscError> resource_id(const Json& resource) {
    if (auto id = json_string(resource, "id")) return std::move(*id);
    return unexpected(AscError::unexpected_response("resource without id"));
}

std::optional<std::string> string_attribute(const Json& resource, std::string_view name) {
    if (!resource.is_object()) return std::nullopt;
    auto attributes = resource.find("attributes");
    if (attributes == resource.end()) return std::nullopt;
    return json_string(*attributes, name);
}

Result<Json, AscError> single_resource(Json document) {
    if (document.is_object()) {
        auto data = document.find("data");
        if (data != document.end() && data->is_object()) return std::move(*data);
    }
    return unexpected(AscError::unexpected_response("expected a single resource in 'data'"));
}

Result<ResourcePages, AscError> get_all_pages(const AscClient& client, std::string_view path) {
    std::string url = VQ_TRY(join_api_path(client, path));
    ResourcePages pages;
    for (std::uint64_t requests = 0;; ++requests) {
        if (requests == kAscPageLimit) {
            return unexpected(AscError::pagination_exceeded(kAscPageLimit));
        }
        const Json document = VQ_TRY(send_asc_request(client, netkit::HttpMethod::Get, url));
        if (!document.is_object()) break;
        append_list(document, "data", pages.data);
        append_list(document, "included", pages.included);
        auto links = document.find("links");
        if (links == document.end()) break;
        auto next = json_string(*links, "next");
        if (!next) break;
        if (auto parsed = netkit::parse_url(*next); !parsed) {
            return unexpected(AscError::unexpected_response("bad links.next: " + parsed.error()));
        }
        url = std::move(*next);
    }
    return pages;
}

}  // namespace vorlaquin::console_apple
