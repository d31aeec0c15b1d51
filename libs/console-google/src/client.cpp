#include "vorlaquin/console-google/client.hpp"

#include "vorlaquin/base/json.hpp"
#include "vorlaquin/netkit/api.hpp"
#include "vorlaquin/netkit/url.hpp"

namespace vorlaquin::console_google {

namespace {

using K = PlayError::Kind;
using netkit::HttpMethod;

constexpr std::string_view kTokenUrl = "https://oauth2.googleapis.com/token";

std::shared_ptr<Clock> system_clock_handle() {
    return std::shared_ptr<Clock>(std::shared_ptr<Clock>{}, &system_clock());
}

PlayConfig config_for(std::string api_base, std::chrono::milliseconds timeout) {
    PlayConfig config;
    config.api_base = std::move(api_base);
    config.token_url = std::string(kTokenUrl);
    config.timeout = timeout;
    config.clock = system_clock_handle();
    return config;
}

Result<netkit::HttpClient, PlayError> play_http_client(const PlayConfig& config) {
    netkit::HttpClientConfig http;
    http.request_timeout = config.timeout;
    http.max_redirects = 0;
    auto built = netkit::build_http_client(std::move(http), config.clock);
    if (!built) return unexpected(play_network_error(built.error()));
    return std::move(*built);
}

// The parts every client kind shares: its HTTP client and its token source with `scope`.
struct ClientCore {
    netkit::HttpClient http;
    PlayTokenSource token_source;
};

Result<ClientCore, PlayError> client_core(const ServiceAccountKey& key, const PlayConfig& config,
                                          std::string_view scope) {
    auto http = VQ_TRY(play_http_client(config));
    auto source = VQ_TRY(new_play_token_source(key, config.token_url, config.clock));
    source.scope = std::string(scope);
    return ClientCore{std::move(http), std::move(source)};
}

// `reference` resolved against `base`, in normal form; "bad url '{text}': {reason}" with the
// override's own text when it does not parse.
Result<std::string, PlayError> override_url(std::string_view base, std::string_view reference,
                                            const std::string& text) {
    auto resolved = netkit::resolve_url(base, reference);
    if (!resolved) {
        return unexpected(
            PlayError::of(K::InvalidInput, "bad url '" + text + "': " + resolved.error()));
    }
    return std::move(*resolved);
}

// A token endpoint override: Google's token host over https, or a loopback server when the API
// it serves is local too (a client is pointed at a local server as a whole, never half).
Result<std::string, PlayError> checked_token_override(const std::string& text,
                                                      std::string_view api_host) {
    std::string token = VQ_TRY(override_url(text, text, text));
    const std::string_view token_host = netkit::is_loopback_host(api_host) ? api_host : kTokenHost;
    if (!netkit::is_credential_host(token, token_host) &&
        !netkit::is_credential_host(token, kTokenHost)) {
        return unexpected(PlayError::of(K::RefusedHost, netkit::url_host(token)));
    }
    return token;
}

}  // namespace

PlayConfig play_publisher_config() {
    PlayConfig config = config_for("https://androidpublisher.googleapis.com/androidpublisher/v3/",
                                   std::chrono::seconds(30));
    config.upload_base = "https://androidpublisher.googleapis.com/upload/androidpublisher/v3/";
    return config;
}

PlayConfig play_reporting_config() {
    return config_for("https://playdeveloperreporting.googleapis.com/v1beta1/",
                      std::chrono::seconds(30));
}

PlayConfig play_storage_config() {
    return config_for("https://storage.googleapis.com/", std::chrono::seconds(60));
}

std::shared_ptr<std::mutex> KeyedLocks::lock_for(const std::string& key) {
    std::lock_guard lock(mutex_);
    for (const auto& [name, held] : locks_) {
        if (name == key) return held;
    }
    return locks_.emplace_back(key, std::make_shared<std::mutex>()).second;
}

Result<PlayClient, PlayError> new_play_client(const ServiceAccountKey& key,
                                              const PlayConfig& config) {
    auto core = VQ_TRY(client_core(key, config, kPublisherScope));
    PlayClient client{config.api_base, config.upload_base, std::move(core.token_source),
                      std::move(core.http)};
    return client;
}

Result<PlayReportingClient, PlayError> new_play_reporting_client(const ServiceAccountKey& key,
                                                                 const PlayConfig& config) {
    auto core = VQ_TRY(client_core(key, config, kReportingScope));
    return PlayReportingClient{config.api_base, std::move(core.token_source), std::move(core.http)};
}

Result<PlayStorageClient, PlayError> new_play_storage_client(const ServiceAccountKey& key,
                                                             const PlayConfig& config) {
    auto core = VQ_TRY(client_core(key, config, kStorageScope));
    return PlayStorageClient{config.api_base, std::move(core.token_source), std::move(core.http)};
}

Result<PlayClient, PlayError> build_play_client(const PlayEndpointOverrides& overrides,
                                                std::string_view key_text) {
    const ServiceAccountKey key = VQ_TRY(parse_service_account_key(key_text));
    PlayConfig config = play_publisher_config();
    if (overrides.api_base && overrides.token_url) {
        const std::string& api_text = *overrides.api_base;
        std::string api = VQ_TRY(override_url(api_text, api_text, api_text));
        const std::string api_host = netkit::url_host(api);
        // A loopback API base is the configuration's own choice of a local server.
        if (!netkit::is_credential_host(api, kPublisherHost) &&
            !netkit::is_loopback_host(api_host)) {
            return unexpected(PlayError::of(K::RefusedHost, api_host));
        }
        auto parts = netkit::parse_url(api);
        std::string api_path = parts ? parts->path : std::string();
        if (!api_path.ends_with('/')) {
            api_path += '/';
            api = VQ_TRY(override_url(api, api_path, api_text));
        }
        std::string upload = VQ_TRY(override_url(api, "/upload" + api_path, api_text));

        std::string token = VQ_TRY(checked_token_override(*overrides.token_url, api_host));
        config.api_base = std::move(api);
        config.upload_base = std::move(upload);
        config.token_url = std::move(token);
    }
    return new_play_client(key, config);
}

Result<PlayStorageClient, PlayError> build_play_storage_client(
    const PlayEndpointOverrides& overrides, std::string_view key_text) {
    const ServiceAccountKey key = VQ_TRY(parse_service_account_key(key_text));
    PlayConfig config = play_storage_config();
    if (overrides.storage_base) {
        const std::string& text = *overrides.storage_base;
        std::string base = VQ_TRY(override_url(text, text, text));
        const std::string host = netkit::url_host(base);
        if (!netkit::is_credential_host(base, kStorageHost) && !netkit::is_loopback_host(host)) {
            return unexpected(PlayError::of(K::RefusedHost, host));
        }
        config.api_base = std::move(base);
        if (overrides.token_url) {
            config.token_url = VQ_TRY(checked_token_override(*overrides.token_url, host));
        }
    }
    return new_play_storage_client(key, config);
}

Result<PlayReportingClient, PlayError> build_play_reporting_client(
    const PlayEndpointOverrides& overrides, std::string_view key_text) {
    const ServiceAccountKey key = VQ_TRY(parse_service_account_key(key_text));
    PlayConfig config = play_reporting_config();
    if (overrides.reporting_base && overrides.token_url) {
        const std::string& text = *overrides.reporting_base;
        std::string base = VQ_TRY(override_url(text, text, text));
        const std::string host = netkit::url_host(base);
        if (!netkit::is_credential_host(base, kReportingHost) && !netkit::is_loopback_host(host)) {
            return unexpected(PlayError::of(K::RefusedHost, host));
        }
        auto parts = netkit::parse_url(base);
        const std::string path = parts ? parts->path : std::string();
        if (!path.ends_with('/')) base = VQ_TRY(override_url(base, path + "/", text));
        config.token_url = VQ_TRY(checked_token_override(*overrides.token_url, host));
        config.api_base = std::move(base);
    }
    return new_play_reporting_client(key, config);
}

Result<std::string, PlayError> play_request_url(std::string_view base, std::string_view path,
                                                const QueryPairs& query) {
    auto resolved = netkit::resolve_url(base, path);
    if (!resolved) {
        return unexpected(PlayError::of(
            K::InvalidInput, "bad path '" + std::string(path) + "': " + resolved.error()));
    }
    netkit::RequestSpec spec(std::move(*resolved));
    spec.query = query;
    auto url = netkit::request_url(spec);
    if (!url) {
        return unexpected(PlayError::of(
            K::InvalidInput, "bad path '" + std::string(path) + "': " + url.error().text));
    }
    return std::move(*url);
}

Result<netkit::HttpResponse, PlayError> send_play_attempt(const PlayClient& client,
                                                          HttpMethod method, const std::string& url,
                                                          const std::optional<PlayBody>& body) {
    const std::string token = VQ_TRY(play_access_token(client.token_source, client.http));
    netkit::RequestSpec spec(url);
    spec.method = method;
    // The header lives only in this request; the HTTP kit never logs request headers.
    spec.headers.emplace_back("Authorization", "Bearer " + token);
    if (body) {
        spec.headers.emplace_back("content-type", body->content_type);
        spec.body = body->bytes;
    }
    auto sent = netkit::send_raw(client.http, spec);
    if (!sent) return unexpected(play_network_error(sent.error()));
    return std::move(*sent);
}

Result<Json, PlayError> send_play_request(const PlayClient& client, HttpMethod method,
                                          std::string_view path, const QueryPairs& query,
                                          const Json* body) {
    const std::string url = VQ_TRY(play_request_url(client.api_base, path, query));
    if (!netkit::same_origin(url, client.api_base)) {
        return unexpected(PlayError::of(K::RefusedHost, netkit::url_host(url)));
    }
    std::optional<PlayBody> payload;
    if (body) payload = PlayBody{to_compact_json(*body), "application/json"};
    const std::function<Result<netkit::HttpResponse, PlayError>()> attempt = [&] {
        return send_play_attempt(client, method, url, payload);
    };
    auto answer = VQ_TRY(netkit::send_with_refresh<PlayError>(
        attempt, [&] { invalidate_play_token(client.token_source); }));
    auto read = netkit::read_json_response(answer);
    if (read) return std::move(*read);
    const netkit::ApiFailure& failure = read.error();
    switch (failure.kind) {
        case netkit::ApiFailure::Kind::Http:
            return unexpected(
                play_error_for_status(failure.status, failure.body, failure.retry_after_secs));
        case netkit::ApiFailure::Kind::Transport:
            return unexpected(PlayError::of(K::Network, failure.message));
        case netkit::ApiFailure::Kind::Decode:
            break;
    }
    return unexpected(PlayError::of(K::Unexpected, failure.message));
}

}  // namespace vorlaquin::console_google
