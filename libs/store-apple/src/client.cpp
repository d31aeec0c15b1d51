#include "vorlaquin/store-apple/client.hpp"

#include <set>

#include "client_shared.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::store_apple {

AppStoreError AppStoreError::http(netkit::NetError error) {
    AppStoreError e;
    e.kind = Kind::Http;
    e.net = std::move(error);
    return e;
}

AppStoreError AppStoreError::parse(std::string context, std::string message) {
    AppStoreError e;
    e.kind = Kind::Parse;
    e.context = std::move(context);
    e.message = std::move(message);
    return e;
}

AppStoreError AppStoreError::not_found(std::string what) {
    AppStoreError e;
    e.kind = Kind::NotFound;
    e.message = std::move(what);
    return e;
}

AppStoreError AppStoreError::invalid_input(std::string message) {
    AppStoreError e;
    e.kind = Kind::InvalidInput;
    e.message = std::move(message);
    return e;
}

std::string display_app_store_error(const AppStoreError& e) {
    switch (e.kind) {
        case AppStoreError::Kind::Http:
            return netkit::display_net_error(e.net);
        case AppStoreError::Kind::Parse:
            return "App Store response structure changed (" + e.context + "): " + e.message;
        case AppStoreError::Kind::NotFound:
            return "not found: " + e.message;
        case AppStoreError::Kind::InvalidInput:
            return "invalid input: " + e.message;
    }
    return {};
}

Result<std::string, AppStoreError> normalize_country(std::string_view country) {
    std::string code = ascii_lower(trim_unicode(country));
    if (code.size() == 2 && code[0] >= 'a' && code[0] <= 'z' && code[1] >= 'a' && code[1] <= 'z') {
        return code;
    }
    return unexpected(
        AppStoreError::invalid_input("invalid country code '" + std::string(country) + "'"));
}

Result<std::vector<std::string>, AppStoreError> normalize_app_ids(
    const std::vector<std::string>& ids) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const auto& raw : ids) {
        std::string id(trim_unicode(raw));
        if (!seen.insert(id).second) continue;
        bool digits = !id.empty();
        for (char c : id) digits = digits && c >= '0' && c <= '9';
        if (!digits) return unexpected(AppStoreError::invalid_input("invalid app id '" + id + "'"));
        out.push_back(std::move(id));
    }
    return out;
}

AppStoreError map_send_error(netkit::NetError error, std::string_view label) {
    if (error.kind == netkit::NetError::Kind::Status && error.status == 404) {
        return AppStoreError::not_found(std::string(label));
    }
    return AppStoreError::http(std::move(error));
}

AppStoreError cancelled_error() {
    return AppStoreError::http(netkit::NetError::transport(std::string(netkit::kCancelledMessage)));
}

AppStoreClient::AppStoreClient(AppStoreConfig config, netkit::HttpClient http)
    : config_(std::move(config)),
      http_(std::move(http)),
      shared_(std::make_shared<Shared>(config_.lookup_cache_capacity, http_.shared_clock())) {}

LookupCache& AppStoreClient::lookup_cache() const {
    return shared_->cache;
}

void AppStoreClient::attach_seen_apps(std::shared_ptr<SeenAppsSource> source) const {
    std::lock_guard lock(shared_->seen_mutex);
    shared_->seen_apps = std::move(source);
}

std::shared_ptr<SeenAppsSource> AppStoreClient::seen_apps_source() const {
    std::lock_guard lock(shared_->seen_mutex);
    return shared_->seen_apps;
}

Result<std::string, AppStoreError> AppStoreClient::fetch(std::string_view host_key,
                                                         const netkit::RequestSpec& spec,
                                                         std::string_view label,
                                                         std::stop_token stop) const {
    auto response = netkit::send_with_retries(http_, host_key, spec, std::move(stop));
    if (!response) return unexpected(map_send_error(std::move(response.error()), label));
    return std::move(response->body);
}

AppStoreClient new_store_apple_client(netkit::HttpClient http, AppStoreConfig config) {
    netkit::Limiter& limiter = http.limiter();
    limiter.set_group_policy(kLimiterGroup, config.limiter_group);
    for (auto key : {kSearchHostKey, kItunesHostKey, kWebHostKey}) {
        limiter.join_group(key, kLimiterGroup);
    }
    return AppStoreClient(std::move(config), std::move(http));
}

}  // namespace vorlaquin::store_apple
