#include "vorlaquin/engine/popularity/registry.hpp"

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/popularity/apple_ads.hpp"
#include "vorlaquin/engine/wire/codec.hpp"
#include "vorlaquin/engine/wire/credentials.hpp"
#include "vorlaquin/engine/wire/value.hpp"
#include "vorlaquin/popularity/apple_ads_popularity.hpp"
#include "vorlaquin/popularity/google_ads.hpp"
#include "vorlaquin/popularity/http.hpp"
#include "vorlaquin/popularity/imported_source.hpp"
#include "vorlaquin/storage/db_handle.hpp"
#include "vorlaquin/storage/popularity.hpp"
#include "vorlaquin/storage/popularity_accounts.hpp"

namespace vorlaquin::engine {

namespace {

using popularity::PopularityError;
using storage::Connection;

constexpr std::string_view kRegistryLog = "engine::workflows::popularity";

storage::PopularitySource stored_source_of(PopularitySource source) {
    return static_cast<storage::PopularitySource>(static_cast<std::uint8_t>(source));
}

popularity::PopularityRow provider_row(const storage::PopularityReading& reading) {
    popularity::PopularityRow row;
    row.country = reading.country;
    row.store = reading.store;
    row.phrase = reading.phrase;
    row.raw = reading.raw;
    row.fetched_at = reading.fetched_at;
    row.source = popularity::PopularitySource::imported;
    row.score = reading.score;
    return row;
}

ApiResult<popularity::PopularityProviders> add_apple_ads_source(
    Engine& engine, const popularity::PopularityProviders& providers,
    popularity::AppleAdsConfig config) {
    auto client = popularity::AppleAdsClient::create(
        std::move(config), popularity::popularity_http_client(engine.shared_clock()));
    if (!client) return unexpected(popularity_error_to_api(std::move(client).error()));
    return popularity::replace_provider(
        providers, std::make_shared<popularity::AppleAdsProvider>(std::move(*client)));
}

// The names of the required planner fields that are blank, in their fixed order.
std::string missing_planner_fields(const GoogleAdsPlannerCredentials& given) {
    const std::pair<std::string_view, std::string_view> fields[] = {
        {"oauth_client_id", given.oauth_client_id},
        {"oauth_client_secret", given.oauth_client_secret.expose()},
        {"refresh_token", given.refresh_token.expose()},
        {"customer_id", given.customer_id},
    };
    std::string names;
    for (const auto& [name, value] : fields) {
        if (!trim_unicode(value).empty()) continue;
        if (!names.empty()) names += ", ";
        names += name;
    }
    return names;
}

ApiResult<popularity::PopularityProviders> add_planner_source(
    Engine& engine, const popularity::PopularityProviders& providers,
    const GoogleAdsPlannerCredentials& given) {
    popularity::KeywordPlannerSettings settings;
    settings.client_id = given.oauth_client_id;
    settings.client_secret = given.oauth_client_secret.expose();
    settings.refresh_token = given.refresh_token.expose();
    settings.developer_token = given.developer_token.expose();
    settings.customer_id = given.customer_id;
    settings.manager_customer_id = given.login_customer_id;
    settings.endpoints = popularity::google_ads_endpoints(engine.endpoints.google_ads_token_url,
                                                          engine.endpoints.google_ads_base_url);
    if (const std::string missing = missing_planner_fields(given); !missing.empty()) {
        return unexpected(popularity_error_to_api(
            PopularityError::not_configured("Google Ads credentials missing: " + missing)));
    }
    // The client normalises both customer ids and refuses a malformed one.
    auto client = popularity::KeywordPlannerClient::create(
        std::move(settings), popularity::popularity_http_client(engine.shared_clock()));
    if (!client) return unexpected(popularity_error_to_api(std::move(client).error()));
    return popularity::replace_provider(
        providers, std::make_shared<popularity::KeywordPlannerProvider>(std::move(*client)));
}

// The credentials stored as a secret, or the reading error (which never quotes the text).
Result<PopularityCredentials, std::string> read_stored_credentials(std::string_view secret) {
    auto value = wire::parse_value(secret);
    if (!value) return unexpected(std::move(value).error());
    auto decoded = wire::decode<PopularityCredentials>(*value, wire::Disclosure::kinds_only);
    if (!decoded) return unexpected(std::move(decoded).error().message);
    return std::move(*decoded);
}

// The registry's own rebuild, from the database and the secret store alone.
ApiStatus rebuild_popularity_registry(Engine& engine) {
    const auto accounts = VQ_TRY(
        with_db(engine, [](Connection& conn) { return storage::list_popularity_accounts(conn); }));
    const auto readings = VQ_TRY(with_db(engine, [](Connection& conn) {
        return storage::list_current_popularity_of_source(conn,
                                                          storage::PopularitySource::imported);
    }));

    popularity::PopularityProviders providers;
    if (!readings.empty()) {
        std::vector<popularity::PopularityRow> rows;
        rows.reserve(readings.size());
        for (const auto& reading : readings) rows.push_back(provider_row(reading));
        providers.push_back(
            std::make_shared<popularity::ImportedPopularityProvider>(std::move(rows)));
    }

    for (const auto& account : accounts) {
        if (account.source == storage::PopularitySource::imported || !engine.secrets) continue;
        const auto secret = VQ_TRY(engine.secrets->get(account.keychain_ref));
        if (!secret) continue;
        auto credentials = read_stored_credentials(*secret);
        if (!credentials) {
            log_event(LogLevel::warn, kRegistryLog, "unreadable popularity credentials",
                      {{"error", credentials.error()}});
            continue;
        }
        auto added = add_popularity_source(engine, providers, *credentials);
        if (!added) {
            log_event(LogLevel::warn, kRegistryLog, "popularity provider unavailable",
                      {{"error", added.error().message}});
            continue;
        }
        providers = std::move(*added);
    }

    for (const auto& configured : engine.extra_popularity_providers) {
        providers = popularity::replace_provider(providers, configured);
    }
    engine.replace_popularity_providers(std::move(providers));
    return {};
}

}  // namespace

ApiStatus load_popularity_providers(Engine& engine) {
    if (engine.popularity_loader) return engine.popularity_loader(engine);
    return rebuild_popularity_registry(engine);
}

ApiResult<popularity::PopularityProviders> add_popularity_source(
    Engine& engine, popularity::PopularityProviders providers,
    const PopularityCredentials& credentials) {
    if (auto apple = VQ_TRY(apple_ads_config(engine, credentials))) {
        return add_apple_ads_source(engine, providers, std::move(*apple));
    }
    if (const auto* planner = std::get_if<GoogleAdsPlannerCredentials>(&credentials.value)) {
        return add_planner_source(engine, providers, *planner);
    }
    return providers;
}

ApiStatus disconnect_popularity_source(Engine& engine, PopularitySource source) {
    const auto stored = stored_source_of(source);
    // One savepoint: a failure between the deletes must not leave the account row without the
    // rest, nor the secret without the row that names it.
    const auto account = VQ_TRY(with_db(engine, [&](Connection& conn) {
        return storage::run_atomic(
            conn,
            [&](Connection& c)
                -> storage::StorageResult<std::optional<storage::PopularityAccountRow>> {
                auto row = VQ_TRY(storage::read_popularity_account(c, stored));
                VQ_TRY(storage::delete_popularity_account(c, stored));
                VQ_TRY(storage::clear_popularity_source_log(c, stored));
                if (stored == storage::PopularitySource::imported) {
                    VQ_TRY(storage::delete_popularity_source(c, stored));
                }
                return row;
            });
    }));
    if (account && engine.secrets) VQ_TRY(engine.secrets->remove(account->keychain_ref));
    return load_popularity_providers(engine);
}

}  // namespace vorlaquin::engine
