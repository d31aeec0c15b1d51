#include "vorlaquin/engine/stores/store_clients.hpp"

#include <algorithm>

#include "vorlaquin/base/local_day.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/stores/app_ref.hpp"
#include "vorlaquin/engine/stores/markets.hpp"
#include "vorlaquin/rules/markets.hpp"
#include "vorlaquin/store-apple/client.hpp"
#include "vorlaquin/store-apple/itunes.hpp"
#include "vorlaquin/store-apple/lookup.hpp"
#include "vorlaquin/store-apple/web_search.hpp"
#include "vorlaquin/store-google/text.hpp"

namespace vorlaquin::engine {

namespace {

constexpr std::uint32_t kMaxSearchLimit = 200;

StoreSearchFailure failed(ApiError error) {
    return StoreSearchFailure{error.code == codes::rate_limited, std::move(error)};
}

Result<Serp, ApiError> apple_search(const store_apple::AppStoreClient& client,
                                    std::string_view country, std::string_view phrase,
                                    const std::stop_token& stop) {
    const rules::MarketInfo* market = VQ_TRY(require_market(Store::apple, country));
    if (!market->appleStorefrontId) {
        return unexpected(api_error_invalid_input("no Apple storefront id"));
    }
    const std::string trimmed(trim_unicode(phrase));
    if (trimmed.empty()) {
        return unexpected(api_error_invalid_input("invalid input: search phrase is empty"));
    }
    auto to_api = [](store_apple::AppStoreError e) {
        return store_apple_error_to_api(std::move(e));
    };
    auto code = store_apple::normalize_country(country);
    if (!code) return unexpected(to_api(std::move(code).error()));
    auto page = store_apple::fetch_store_search(client, *market, trimmed, stop);
    if (!page) return unexpected(to_api(std::move(page).error()));
    store_apple::remember_apps(client.lookup_cache(), *code, page->apps);

    const std::size_t depth = std::min<std::size_t>(page->ids.size(), client.config().search_limit);
    const std::vector<std::string> leading(page->ids.begin(), page->ids.begin() + depth);
    std::vector<std::string> missing;
    for (const auto& id : leading) {
        if (!page->apps.contains(id)) missing.push_back(id);
    }
    std::map<std::string, AppSummary> looked_up;
    if (!missing.empty()) {
        auto found = store_apple::lookup_apps(client, *code, missing, stop);
        if (!found) return unexpected(to_api(std::move(found).error()));
        for (auto& app : *found) looked_up.insert_or_assign(app.id, std::move(app));
    }

    const UtcTime now = client.http().clock().now();
    Serp serp;
    serp.phrase = trimmed;
    serp.store = Store::apple;
    serp.country = *code;
    serp.results = store_apple::resolve_search_ids(leading, looked_up, page->apps);
    serp.result_ids = std::move(page->ids);
    serp.day = system_local_day(now);
    serp.checked_at = now;
    serp.details_cached = 1;
    return serp;
}

Result<Serp, ApiError> play_search(const store_google::PlayStoreClient& client,
                                   std::string_view country, std::string_view phrase,
                                   const std::stop_token& stop) {
    const rules::MarketInfo* market = VQ_TRY(require_market(Store::google, country));
    auto serp = store_google::play_search(client, country, market->searchLanguage, phrase, stop);
    if (!serp) return unexpected(store_google_error_to_api(std::move(serp).error()));
    return std::move(*serp);
}

ApiResult<std::vector<AppSummary>> apple_text_search(const store_apple::AppStoreClient& client,
                                                     std::string_view term,
                                                     std::string_view country, std::uint32_t limit,
                                                     const std::stop_token& stop) {
    const std::string trimmed(trim_unicode(term));
    if (trimmed.empty()) {
        return unexpected(api_error_invalid_input("invalid input: search term is empty"));
    }
    auto to_api = [](store_apple::AppStoreError e) {
        return store_apple_error_to_api(std::move(e));
    };
    auto code = store_apple::normalize_country(country);
    if (!code) return unexpected(to_api(std::move(code).error()));
    const std::uint32_t request_limit = std::clamp<std::uint32_t>(limit, 1, kMaxSearchLimit);
    netkit::RequestSpec spec(client.config().itunes_base + "/search");
    spec = netkit::with_query_param(std::move(spec), "term", trimmed);
    spec = netkit::with_query_param(std::move(spec), "country", *code);
    spec = netkit::with_query_param(std::move(spec), "entity", "software");
    spec = netkit::with_query_param(std::move(spec), "limit", std::to_string(request_limit));
    auto body = client.fetch(store_apple::kItunesHostKey, spec, trimmed, stop);
    if (!body) return unexpected(to_api(std::move(body).error()));
    auto apps = store_apple::parse_itunes_summaries(*body);
    if (!apps) return unexpected(to_api(std::move(apps).error()));
    apps->resize(std::min<std::size_t>(apps->size(), std::min(request_limit, limit)));
    return std::move(*apps);
}

ApiResult<std::vector<AppSummary>> play_text_search(const store_google::PlayStoreClient& client,
                                                    std::string_view term, std::string_view country,
                                                    std::uint32_t limit,
                                                    const std::stop_token& stop) {
    // Always in English, whatever the market: the finder matches names, not local search terms.
    auto apps = store_google::search_apps(client, store_google::trim_ascii_lower(country), "en",
                                          term, stop);
    if (!apps) return unexpected(store_google_error_to_api(std::move(apps).error()));
    apps->resize(std::min<std::size_t>(apps->size(), limit));
    return std::move(*apps);
}

}  // namespace

StoreSearchResult store_search(const StoreClients& clients, Store store, std::string_view country,
                               std::string_view phrase, std::stop_token stop) {
    auto serp = store == Store::apple ? apple_search(*clients.app_store, country, phrase, stop)
                                      : play_search(*clients.play_store, country, phrase, stop);
    if (!serp) return unexpected(failed(std::move(serp).error()));
    return std::move(*serp);
}

ApiResult<AppSummary> fetch_app_details(const StoreClients& clients, Store store,
                                        std::string_view app_id, std::string_view country,
                                        std::stop_token stop) {
    if (store == Store::google) {
        const rules::MarketInfo* market = VQ_TRY(require_market(Store::google, country));
        auto details = store_google::play_app_details(*clients.play_store, app_id, country,
                                                      market->searchLanguage, stop);
        if (!details) return unexpected(store_google_error_to_api(std::move(details).error()));
        return std::move(details->app);
    }
    auto apps = store_apple::lookup_apps(*clients.app_store, country, {std::string(app_id)}, stop);
    if (!apps) return unexpected(store_apple_error_to_api(std::move(apps).error()));
    for (auto& app : *apps) {
        if (app.id == app_id) return std::move(app);
    }
    return unexpected(
        api_error(codes::not_found, "App Store app " + std::string(app_id) + " not found"));
}

ApiResult<std::vector<AppSummary>> search_apps(const StoreClients& clients, Store store,
                                               std::string_view term, std::string_view country,
                                               std::uint32_t limit, std::stop_token stop) {
    if (auto ref = parse_app_ref(store, term)) {
        const std::string ref_country = ref->country.value_or(std::string(country));
        auto app = fetch_app_details(clients, store, ref->id, ref_country, stop);
        if (app) return std::vector<AppSummary>{std::move(*app)};
        if (app.error().code != codes::not_found) return unexpected(std::move(app).error());
    }
    return store == Store::google
               ? play_text_search(*clients.play_store, term, country, limit, stop)
               : apple_text_search(*clients.app_store, term, country, limit, stop);
}

}  // namespace vorlaquin::engine
