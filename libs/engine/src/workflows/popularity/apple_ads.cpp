#include "vorlaquin/engine/popularity/apple_ads.hpp"

#include <algorithm>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/wire/codec.hpp"
#include "vorlaquin/engine/wire/value.hpp"
#include "vorlaquin/storage/popularity_accounts.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {

ApiError popularity_error_to_api(popularity::PopularityError error) {
    using Kind = popularity::PopularityError::Kind;
    std::string_view code = codes::popularity_error;
    if (error.is(Kind::RateLimited)) code = codes::rate_limited;
    if (error.is(Kind::InvalidInput)) code = codes::invalid_input;
    if (error.is(Kind::Unsupported)) code = codes::unsupported;
    return api_error(code, popularity::display_popularity_error(error));
}

ApiError ads_error_to_api(popularity::PopularityError error) {
    using Kind = popularity::PopularityError::Kind;
    constexpr std::string_view code = codes::popularity_error;
    switch (error.kind) {
        case Kind::NotConfigured:
        case Kind::AuthFailed: {
            ApiError api = api_error(code, kAppleAdsKeySentence);
            api.action = ErrorAction::replace_key;
            return api;
        }
        case Kind::Forbidden:
            return api_error(code,
                             "Your Apple Ads API user can't do this on the selected account. "
                             "Reading needs a report-capable role; creating needs a Read & Write "
                             "or manager role.");
        case Kind::RateLimited:
            return api_error(code, kAppleAdsRateSentence);
        case Kind::Upstream:
            if (error.status == 400 || error.status == 422) {
                return api_error(code, "Apple Ads refused the request: " + error.message);
            }
            break;
        default:
            break;
    }
    return api_error(code, "Apple Ads: " + popularity::display_popularity_error(error));
}

Result<std::string, std::string_view> apple_ads_app_id(const storage::ProjectRow& project) {
    using Reason = unexpected<std::string_view>;
    if (project.store == Store::google) {
        return Reason("Apple Ads search terms are only available for App Store apps.");
    }
    if (project.kind != storage::ProjectKind::mine) {
        return Reason(
            "Search terms come from your own Apple Ads campaigns, so they are only shown for your "
            "own apps.");
    }
    const std::string_view id = project.store_app_id ? trim_unicode(*project.store_app_id) : "";
    if (id.empty() ||
        !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return Reason(
            "This app has no App Store id yet, so its Apple Ads campaigns can't be found.");
    }
    return std::string(id);
}

ApiResult<std::optional<popularity::AppleAdsConfig>> apple_ads_config(
    const Engine& engine, const PopularityCredentials& credentials) {
    const auto* apple = std::get_if<AppleAdsCredentials>(&credentials.value);
    if (!apple) return std::optional<popularity::AppleAdsConfig>{};
    auto config =
        popularity::apple_ads_config({apple->client_id, apple->team_id, apple->key_id,
                                      apple->private_key_pem.expose(), apple->org_id},
                                     engine.endpoints.ads_token_url, engine.endpoints.ads_base_url);
    if (!config) return unexpected(api_error_invalid_input(config.error().message));
    return std::optional(std::move(*config));
}

ApiResult<std::shared_ptr<popularity::AppleAdsClient>> apple_ads_client(
    Engine& engine, std::optional<std::uint64_t> account_id) {
    const auto account = VQ_TRY(with_db(engine, [](storage::Connection& conn) {
        return storage::read_popularity_account(conn, storage::PopularitySource::apple_ads);
    }));
    if (!account || !engine.secrets) return nullptr;
    const auto secret = VQ_TRY(engine.secrets->get(account->keychain_ref));
    if (!secret) return nullptr;

    // The reader's message is dropped: it could quote the stored text.
    std::optional<PopularityCredentials> credentials;
    if (auto value = wire::parse_value(*secret)) {
        auto decoded = wire::decode<PopularityCredentials>(*value, wire::Disclosure::kinds_only);
        if (decoded) credentials = std::move(*decoded);
    }
    if (!credentials) {
        return unexpected(
            api_error_invalid_input("The saved Apple Ads key can't be read. Reconnect Apple Ads."));
    }
    auto config = VQ_TRY(apple_ads_config(engine, *credentials));
    if (!config) return nullptr;
    if (account_id) config->account_id = account_id;
    auto client = popularity::AppleAdsClient::create(
        std::move(*config), popularity::popularity_http_client(engine.shared_clock()));
    if (!client) return unexpected(popularity_error_to_api(std::move(client).error()));
    return std::move(*client);
}

}  // namespace vorlaquin::engine
