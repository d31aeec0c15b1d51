#include "vorlaquin/console-apple/request.hpp"

#include <algorithm>
#include <functional>

#include "resources.hpp"
#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/netkit/url.hpp"

namespace vorlaquin::console_apple {

namespace {

// The answer's `errors` array, or nullptr.
const Json* error_items(const Json& document) {
    if (!document.is_object()) return nullptr;
    auto errors = document.find("errors");
    return errors != document.end() && errors->is_array() ? &*errors : nullptr;
}

// The error texts of an answer: each object's `detail`, else its `title`, when that member is a
// string; joined with "; ". Empty when there are none.
std::string error_details(const Json& document) {
    std::string joined;
    const Json* errors = error_items(document);
    if (errors == nullptr) return joined;
    for (const auto& item : *errors) {
        if (!item.is_object()) continue;
        auto member = item.find("detail");
        if (member == item.end()) member = item.find("title");
        if (member == item.end() || !member->is_string()) continue;
        if (!joined.empty()) joined += "; ";
        joined += member->get<std::string>();
    }
    return joined;
}

// Whether an error item says another app already uses the name: a DUPLICATE code on the name
// attribute, or a detail saying so.
bool names_taken_name(const Json& item) {
    if (!item.is_object()) return false;
    const std::string code = string_at(item, "/code").value_or("");
    const std::string pointer = string_at(item, "/source/pointer").value_or("");
    if (code.find("DUPLICATE") != std::string::npos && pointer.size() >= 5 &&
        pointer.ends_with("/name")) {
        return true;
    }
    const std::string detail = unicode_lower(string_at(item, "/detail").value_or(""));
    return detail.find("name") != std::string::npos &&
           detail.find("already being used") != std::string::npos;
}

bool reports_taken_name(const Json& document) {
    const Json* errors = error_items(document);
    return errors != nullptr && std::any_of(errors->begin(), errors->end(), names_taken_name);
}

}  // namespace

AscError asc_network_error(const netkit::NetError& error) {
    return AscError::of(AscError::Kind::Network, netkit::display_net_error(error));
}

AscError asc_error_from_http(const netkit::ApiFailure& failure) {
    using Kind = netkit::ApiFailure::Kind;
    if (failure.kind == Kind::Transport)
        return AscError::of(AscError::Kind::Network, failure.message);
    if (failure.kind == Kind::Decode) return AscError::unexpected_response(failure.message);

    const Json document = parse_json(failure.body).value_or(Json());
    std::string message = error_details(document);
    if (message.empty()) message = "HTTP " + std::to_string(failure.status);
    switch (failure.status) {
        case 401:
            return AscError::of(AscError::Kind::KeyRejected);
        case 403:
            return AscError::denied(std::move(message));
        case 404:
            return AscError::of(AscError::Kind::NotFound, std::move(message));
        case 429:
            return AscError::rate_limited(failure.retry_after_secs);
        default:
            break;
    }
    if (failure.status >= 400 && failure.status <= 499 && reports_taken_name(document)) {
        return AscError::of(AscError::Kind::NameTaken, std::move(message));
    }
    return AscError::api(std::move(message), failure.status);
}

Result<void, AscError> check_resource_id(std::string_view id) {
    bool ok = !id.empty();
    for (char c : id) {
        ok = ok && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    c == '-');
    }
    if (!ok)
        return unexpected(AscError::invalid_input("invalid resource id '" + std::string(id) + "'"));
    return {};
}

Result<std::string, AscError> join_api_path(const AscClient& client, std::string_view path) {
    std::string_view relative = path;
    while (relative.starts_with('/')) relative.remove_prefix(1);
    auto url = netkit::resolve_url(client.base_url(), relative);
    if (!url) {
        return unexpected(
            AscError::invalid_input("bad path '" + std::string(path) + "': " + url.error()));
    }
    return std::move(*url);
}

Result<Json, AscError> send_asc_request(const AscClient& client, netkit::HttpMethod method,
                                        const std::string& url, const Json* body) {
    if (!netkit::same_origin(url, client.base_url())) {
        return unexpected(AscError::of(AscError::Kind::RefusedHost, netkit::url_host(url)));
    }
    std::optional<std::string> body_text;
    if (body != nullptr) body_text = to_compact_json(*body);

    const std::function<Result<netkit::HttpResponse, AscError>()> send =
        [&]() -> Result<netkit::HttpResponse, AscError> {
        std::string token = VQ_TRY(asc_token(client));
        netkit::RequestSpec spec(url);
        spec.method = method;
        // The token lives only in this header of this request: never logged, never in an error.
        spec.headers.emplace_back("Authorization", "Bearer " + token);
        if (body_text) {
            spec.headers.emplace_back("Content-Type", "application/json");
            spec.body = *body_text;
        }
        auto sent = netkit::send_raw(client.api_client(), spec);
        if (!sent) return unexpected(asc_network_error(sent.error()));
        return std::move(*sent);
    };
    netkit::HttpResponse response =
        VQ_TRY(netkit::send_with_refresh<AscError>(send, [&] { invalidate_asc_token(client); }));
    auto json = netkit::read_json_response(response);
    if (!json) return unexpected(asc_error_from_http(json.error()));
    return std::move(*json);
}

}  // namespace vorlaquin::console_apple
