#include "vorlaquin/engine/consoles/listing_read.hpp"

#include <string>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/console-apple/apps.hpp"
#include "vorlaquin/console-apple/versions.hpp"
#include "vorlaquin/console-google/edits.hpp"
#include "vorlaquin/console-google/listings.hpp"
#include "vorlaquin/engine/consoles/console_clients.hpp"
#include "vorlaquin/engine/consoles/credentials.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/stores/markets.hpp"
#include "vorlaquin/store-apple/listing_page.hpp"
#include "vorlaquin/store-google/client.hpp"

namespace vorlaquin::engine {

namespace {

constexpr std::string_view kListingReadLog = "engine::workflows::console";

using Listings = std::vector<rules::Listing>;

ApiResult<Listings> read_play_listings(const console_google::PlayClient& client,
                                       std::string_view package) {
    auto edit = console_google::open_play_edit(client, package);
    if (!edit) return unexpected(play_error_to_api(std::move(edit).error()));
    auto listings = console_google::list_edit_listings(*edit);
    // The edit goes whatever the read gave; a failed delete is logged there and expires at Google.
    console_google::delete_play_edit(std::move(*edit));
    if (!listings) return unexpected(play_error_to_api(std::move(listings).error()));
    Listings out;
    out.reserve(listings->size());
    for (const auto& listing : *listings) {
        out.push_back(console_google::play_listing_to_listing(listing));
    }
    return out;
}

// The editable version, else the highest one (a later one winning a tie), else none.
std::optional<console_apple::AscVersion> listing_version(
    const std::vector<console_apple::AscVersion>& versions) {
    if (auto editable = console_apple::editable_version(versions)) return editable;
    const console_apple::AscVersion* best = nullptr;
    for (const auto& version : versions) {
        if (best == nullptr ||
            console_apple::compare_versions(version.version_string, best->version_string) >= 0) {
            best = &version;
        }
    }
    if (best == nullptr) return std::nullopt;
    return *best;
}

ApiResult<Listings> read_asc_listings(const console_apple::AscClient& client,
                                      std::string_view app_id) {
    auto to_api = [](console_apple::AscError e) { return asc_error_to_api(std::move(e)); };
    auto versions =
        console_apple::list_app_store_versions(client, app_id, console_apple::AscPlatform::Ios);
    if (!versions) return unexpected(to_api(std::move(versions).error()));
    const auto version = listing_version(*versions);

    auto infos = console_apple::list_app_infos(client, app_id);
    if (!infos) return unexpected(to_api(std::move(infos).error()));
    std::optional<console_apple::AscAppInfo> info = console_apple::editable_app_info(*infos);
    if (!info && !infos->empty()) info = infos->front();

    std::vector<console_apple::AscAppInfoLocalization> info_localizations;
    if (info) {
        auto got = console_apple::list_app_info_localizations(client, info->id);
        if (!got) return unexpected(to_api(std::move(got).error()));
        info_localizations = std::move(*got);
    }
    std::vector<console_apple::AscVersionLocalization> version_localizations;
    if (version) {
        auto got = console_apple::list_version_localizations(client, version->id);
        if (!got) return unexpected(to_api(std::move(got).error()));
        version_localizations = std::move(*got);
    }
    return console_apple::merge_asc_localizations(info_localizations, version_localizations);
}

}  // namespace

ApiResult<std::optional<Listings>> read_console_listing(Engine& engine,
                                                        const storage::ProjectRow& project) {
    if (!project.store_app_id) return std::optional<Listings>{};
    auto account = project_console_account(engine, project);
    if (!account) return std::optional<Listings>{};
    const std::string& app_id = *project.store_app_id;

    ApiResult<Listings> read = Listings{};
    if (project.store == Store::google) {
        const PlayAccountClient play = VQ_TRY(google_console_client(engine, account->keychain_ref));
        read = read_play_listings(*play.client, app_id);
    } else {
        const auto asc = VQ_TRY(apple_console_client(engine, account->keychain_ref));
        read = read_asc_listings(*asc, app_id);
    }
    if (!read) {
        log_event(LogLevel::info, kListingReadLog,
                  "console listing read failed; using public listing",
                  {{"project", std::to_string(project.id)}, {"error", read.error().message}});
        return std::optional<Listings>{};
    }
    if (read->empty()) return std::optional<Listings>{};
    return std::optional<Listings>(std::move(*read));
}

ApiResult<rules::Listing> fetch_public_listing(Engine& engine, Store store,
                                               std::string_view country, std::string_view app_id,
                                               std::stop_token stop) {
    const rules::MarketInfo* market = VQ_TRY(require_market(store, country));
    const StoreClients& clients = engine.store_clients;
    if (store == Store::google) {
        auto details = store_google::play_app_details(*clients.play_store, app_id, country,
                                                      market->searchLanguage, std::move(stop));
        if (!details) return unexpected(store_google_error_to_api(std::move(details).error()));
        rules::Listing listing;
        listing.locale = market->searchLanguage;
        listing.title = std::move(details->app.name);
        listing.short_description = std::move(details->short_description);
        listing.description = std::move(details->description);
        return listing;
    }
    const std::string language = market_listing_language(*market);
    auto listing = store_apple::fetch_listing_page(*clients.app_store, country, app_id, language,
                                                  std::move(stop));
    if (!listing) return unexpected(store_apple_error_to_api(std::move(listing).error()));
    return std::move(*listing);
}

}  // namespace vorlaquin::engine
