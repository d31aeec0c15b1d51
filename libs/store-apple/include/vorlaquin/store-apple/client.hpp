// The App Store client: the one object through which the program reads Apple's public App Store
// services (lookup, iTunes search, search hints, web search, listing pages, reviews feed).
//
// Every request is a GET sent with netkit's send_with_retries under one of three host keys
// ("apple-search", "apple-itunes", "apple-web"), all members of the limiter group "apple". Base
// URLs come from AppStoreConfig, so tests point the client at fake servers. Copies of a client
// share its lookup cache, lookup gate and seen-apps source; all members are thread-safe. Calls that
// take a stop token end within moments of a stop with Http Transport "request cancelled".
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/base/result.hpp"
#include "vorlaquin/netkit/client.hpp"
#include "vorlaquin/netkit/limiter.hpp"

namespace vorlaquin::store_apple {

inline constexpr std::string_view kSearchHostKey = "apple-search";
inline constexpr std::string_view kItunesHostKey = "apple-itunes";
inline constexpr std::string_view kWebHostKey = "apple-web";
inline constexpr std::string_view kLimiterGroup = "apple";

struct AppStoreConfig {
    std::string search_base = "https://search.itunes.apple.com";  // hints, web search
    std::string itunes_base = "https://itunes.apple.com";         // lookup, search, reviews feed
    std::string web_base = "https://apps.apple.com";              // public listing pages
    netkit::Duration seen_apps_max_age{86'400'000};
    netkit::HostPolicy limiter_group{0.0, netkit::Duration{600}, netkit::Duration{425}};
    std::uint64_t search_limit = 50;
    std::uint64_t lookup_batch_size = 100;  // 0 is used as 1
    std::uint64_t lookup_cache_capacity = 20'000;
};

struct AppStoreError {
    enum class Kind { Http, Parse, NotFound, InvalidInput };
    Kind kind = Kind::Parse;
    netkit::NetError net;  // Http
    std::string context;   // Parse: the kind of response ("search hints", ...)
    std::string message;   // Parse, NotFound, InvalidInput

    static AppStoreError http(netkit::NetError error);
    static AppStoreError parse(std::string context, std::string message);
    static AppStoreError not_found(std::string what);
    static AppStoreError invalid_input(std::string message);
    friend bool operator==(const AppStoreError&, const AppStoreError&) = default;
};

// The kit's own text for Http; "App Store response structure changed ({context}): {message}";
// "not found: {}"; "invalid input: {}".
std::string display_app_store_error(const AppStoreError& error);

// Trimmed, ASCII-lower-cased, exactly two letters a-z; else "invalid country code '{text}'".
Result<std::string, AppStoreError> normalize_country(std::string_view country);
// Trimmed, repeats dropped (first kept), each non-empty ASCII digits; else "invalid app id '{}'".
Result<std::vector<std::string>, AppStoreError> normalize_app_ids(
    const std::vector<std::string>& ids);
// 404 becomes NotFound with the label; every other failure Http.
// The error of a call abandoned through its stop token: Http Transport "request cancelled".
AppStoreError cancelled_error();
AppStoreError map_send_error(netkit::NetError error, std::string_view label);

class LookupCache;
class SeenAppsSource;

class AppStoreClient {
  public:
    const AppStoreConfig& config() const { return config_; }
    const netkit::HttpClient& http() const { return http_; }
    LookupCache& lookup_cache() const;

    // The engine attaches its source once when it takes the client over.
    void attach_seen_apps(std::shared_ptr<SeenAppsSource> source) const;
    std::shared_ptr<SeenAppsSource> seen_apps_source() const;

    // Sends a GET under `host_key` and gives the body; failures through map_send_error(label).
    Result<std::string, AppStoreError> fetch(std::string_view host_key,
                                             const netkit::RequestSpec& spec,
                                             std::string_view label,
                                             std::stop_token stop = {}) const;

    struct Shared;
    Shared& shared() const { return *shared_; }

  private:
    AppStoreClient(AppStoreConfig config, netkit::HttpClient http);
    friend AppStoreClient new_store_apple_client(netkit::HttpClient http, AppStoreConfig config);

    AppStoreConfig config_;
    netkit::HttpClient http_;
    std::shared_ptr<Shared> shared_;
};

// Registers the limiter group "apple" and its three host keys, and starts an empty lookup cache on
// the HTTP client's clock.
AppStoreClient new_store_apple_client(netkit::HttpClient http, AppStoreConfig config = {});

}  // namespace vorlaquin::store_apple
