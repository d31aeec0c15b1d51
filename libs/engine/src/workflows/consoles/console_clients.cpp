#include "vorlaquin/engine/consoles/console_clients.hpp"

#include "vorlaquin/console-apple/client.hpp"
#include "vorlaquin/console-google/client.hpp"
#include "vorlaquin/engine/consoles/credentials.hpp"
#include "vorlaquin/engine/engine.hpp"

namespace vorlaquin::engine {

namespace {

// The cached client of `keychain_ref`, else `build()`'s, cached unless another caller cached one
// first (that one is then given, so every caller shares one client and its token).
template <class Client, class Build>
ApiResult<std::shared_ptr<const Client>> cached_client(
    Locked<std::map<std::string, std::shared_ptr<const Client>>>& cache,
    std::string_view keychain_ref, Build&& build) {
    const std::string key(keychain_ref);
    auto found = cache.with([&](auto& map) -> std::shared_ptr<const Client> {
        const auto it = map.find(key);
        return it == map.end() ? nullptr : it->second;
    });
    if (found) return found;
    std::shared_ptr<const Client> built = VQ_TRY(build());
    return cache.with([&](auto& map) { return map.emplace(key, std::move(built)).first->second; });
}

}  // namespace

console_google::PlayEndpointOverrides play_endpoint_overrides(const Engine& engine) {
    const ConsoleEndpoints& endpoints = engine.console_clients.endpoints;
    return console_google::PlayEndpointOverrides{endpoints.play_base_url,
                                                 endpoints.google_token_url,
                                                 endpoints.play_reporting_url,
                                                 endpoints.play_storage_url};
}

ApiResult<PlayAccountClient> google_console_client(Engine& engine, std::string_view keychain_ref) {
    GoogleSecret secret = VQ_TRY(read_google_secret(*engine.console_clients.secrets, keychain_ref));
    auto client = VQ_TRY(cached_client(
        engine.console_clients.play_clients, keychain_ref,
        [&]() -> ApiResult<std::shared_ptr<const console_google::PlayClient>> {
            auto built = console_google::build_play_client(play_endpoint_overrides(engine),
                                                           secret.service_account_json);
            if (!built) return unexpected(play_error_to_api(std::move(built).error()));
            return std::make_shared<const console_google::PlayClient>(std::move(*built));
        }));
    return PlayAccountClient{std::move(client), std::move(secret.package_names)};
}

ApiResult<std::shared_ptr<const console_apple::AscClient>> apple_console_client(
    Engine& engine, std::string_view keychain_ref) {
    return cached_client(engine.console_clients.asc_clients, keychain_ref,
                         [&]() -> ApiResult<std::shared_ptr<const console_apple::AscClient>> {
                             const AppleSecret secret = VQ_TRY(
                                 read_apple_secret(*engine.console_clients.secrets, keychain_ref));
                             console_apple::AscClientOptions options;
                             options.clock = engine.shared_clock();
                             auto built = console_apple::build_asc_client(
                                 secret.issuer_id, secret.key_id, secret.private_key_pem,
                                 engine.console_clients.endpoints.asc_base_url, options);
                             if (!built)
                                 return unexpected(asc_error_to_api(std::move(built).error()));
                             return std::move(*built);
                         });
}

ApiResult<std::shared_ptr<const console_google::PlayStorageClient>> play_storage_client(
    Engine& engine, std::string_view keychain_ref) {
    const GoogleSecret secret =
        VQ_TRY(read_google_secret(*engine.console_clients.secrets, keychain_ref));
    auto built = console_google::build_play_storage_client(play_endpoint_overrides(engine),
                                                           secret.service_account_json);
    if (!built) return unexpected(play_error_to_api(std::move(built).error()));
    return std::make_shared<const console_google::PlayStorageClient>(std::move(*built));
}

}  // namespace vorlaquin::engine
