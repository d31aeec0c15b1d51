#include "vorlaquin/engine/consoles/console_apps.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/console-apple/apps.hpp"
#include "vorlaquin/console-apple/versions.hpp"
#include "vorlaquin/console-google/discovery.hpp"
#include "vorlaquin/console-google/listings.hpp"
#include "vorlaquin/engine/consoles/accounts.hpp"
#include "vorlaquin/engine/consoles/console_clients.hpp"
#include "vorlaquin/engine/consoles/credentials.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/storage/projects.hpp"
#include "vorlaquin/store-apple/lookup.hpp"
#include "vorlaquin/store-google/client.hpp"

namespace vorlaquin::engine {

namespace {

constexpr std::string_view kConsoleAppsLog = "engine::workflows::console";
constexpr std::string_view kPackagesLog = "engine::workflows::play_packages";
constexpr std::string_view kIconCountry = "us";
constexpr std::string_view kIconLanguage = "en";

using TrackedIds = std::vector<std::string>;

bool is_tracked(const TrackedIds& tracked, std::string_view id) {
    return std::find(tracked.begin(), tracked.end(), id) != tracked.end();
}

bool is_live_app_info(const console_apple::AscAppInfo& info) {
    return info.state && (*info.state == "READY_FOR_SALE" || *info.state == "READY_FOR_DISTRIBUTION" ||
                          *info.state == "REPLACED_WITH_NEW_INFO");
}

// The name of the draft app info's localization in the app's primary locale (else its first),
// when not blank.
std::optional<std::string> draft_name(const console_apple::AscClient& client,
                                      const console_apple::AscApp& app,
                                      const console_apple::AscAppInfo& draft) {
    auto localizations = console_apple::list_app_info_localizations(client, draft.id);
    if (!localizations) {
        log_event(LogLevel::info, kConsoleAppsLog, "draft app name lookup failed",
                  {{"error", asc_error_to_api(std::move(localizations).error()).message}});
        return std::nullopt;
    }
    if (localizations->empty()) return std::nullopt;
    const console_apple::AscAppInfoLocalization* chosen = &localizations->front();
    if (app.primary_locale) {
        for (const auto& localization : *localizations) {
            if (localization.locale == *app.primary_locale) {
                chosen = &localization;
                break;
            }
        }
    }
    if (!chosen->name || trim_unicode(*chosen->name).empty()) return std::nullopt;
    return chosen->name;
}

ApiResult<std::vector<ConsoleApp>> list_asc_account_apps(Engine& engine,
                                                         const storage::ConsoleAccountRow& account,
                                                         const TrackedIds& tracked) {
    const auto client = VQ_TRY(apple_console_client(engine, account.keychain_ref));
    auto apps = console_apple::list_asc_apps(*client);
    if (!apps) return unexpected(asc_error_to_api(std::move(apps).error()));
    std::vector<ConsoleApp> records;
    for (const auto& app : *apps) {
        ConsoleApp record{std::to_string(account.id), Store::apple, app.id, app.name, app.bundle_id,
                          std::nullopt, true, is_tracked(tracked, app.id)};
        auto infos = console_apple::list_app_infos(*client, app.id);
        if (!infos) {
            log_event(LogLevel::info, kConsoleAppsLog, "app info lookup failed",
                      {{"error", asc_error_to_api(std::move(infos).error()).message},
                       {"app", app.id}});
        } else {
            record.released = std::any_of(infos->begin(), infos->end(), is_live_app_info);
            const auto draft = std::find_if(infos->begin(), infos->end(), [](const auto& info) {
                return info.state && !is_live_app_info(info);
            });
            if (draft != infos->end()) {
                if (auto name = draft_name(*client, app, *draft)) record.name = std::move(*name);
            }
        }
        records.push_back(std::move(record));
    }
    return records;
}

ApiResult<console_google::PlayReportingClient> build_discovery_client(
    Engine& engine, const storage::ConsoleAccountRow& account) {
    const GoogleSecret secret =
        VQ_TRY(read_google_secret(*engine.console_clients.secrets, account.keychain_ref));
    auto built = console_google::build_play_reporting_client(play_endpoint_overrides(engine),
                                                             secret.service_account_json);
    if (!built) return unexpected(play_error_to_api(std::move(built).error()));
    return std::move(*built);
}

using PlayRead = std::pair<std::string, Result<console_google::PlayListingSummary, console_google::PlayError>>;

std::vector<PlayRead> read_play_apps(const console_google::PlayClient& client,
                                     const std::vector<std::string>& packages) {
    std::vector<PlayRead> reads;
    reads.reserve(packages.size());
    for (const auto& package : packages) {
        reads.emplace_back(std::string(trim_unicode(package)),
                           console_google::read_play_listing(client, package));
    }
    return reads;
}

ApiResult<std::vector<ConsoleApp>> list_play_account_apps(Engine& engine,
                                                          const storage::ConsoleAccountRow& account,
                                                          const TrackedIds& tracked,
                                                          std::vector<std::string>& warnings) {
    const auto packages = VQ_TRY(discover_play_packages(engine, account));
    const PlayAccountClient play = VQ_TRY(google_console_client(engine, account.keychain_ref));
    auto first = read_play_apps(*play.client, packages);
    std::vector<std::string> retry;
    std::vector<PlayRead> reads;
    for (auto& read : first) {
        if (read.second) {
            reads.push_back(std::move(read));
        } else {
            retry.push_back(read.first);
        }
    }
    for (auto& read : read_play_apps(*play.client, retry)) reads.push_back(std::move(read));

    std::vector<ConsoleApp> records;
    for (auto& [package, read] : reads) {
        if (!read) {
            const ApiError error = play_error_to_api(std::move(read).error());
            log_event(LogLevel::info, kConsoleAppsLog, "Play app could not be read",
                      {{"package", package}, {"error", error.message}});
            warnings.push_back(package + ": " + error.message);
            continue;
        }
        const std::string& id = read->package;
        records.push_back(ConsoleApp{std::to_string(account.id), Store::google, id,
                                     read->title.value_or(id), id, std::nullopt, true,
                                     is_tracked(tracked, id)});
    }
    return records;
}

// The public icon of every released record ("us"); failures are logged and leave no icon.
void add_icons(Engine& engine, Store store, std::vector<ConsoleApp>& records) {
    std::vector<std::string> ids;
    for (const auto& record : records) {
        if (record.released) ids.push_back(record.id);
    }
    if (ids.empty()) return;
    std::vector<std::pair<std::string, std::string>> icons;
    if (store == Store::apple) {
        auto apps = store_apple::lookup_apps(*engine.store_clients.app_store, kIconCountry, ids);
        if (!apps) {
            log_event(LogLevel::info, kConsoleAppsLog, "console app icon lookup failed",
                      {{"error", store_apple_error_to_api(std::move(apps).error()).message}});
        } else {
            for (const auto& app : *apps) {
                if (app.icon_url) icons.emplace_back(app.id, *app.icon_url);
            }
        }
    } else {
        for (const auto& id : ids) {
            auto details = store_google::play_app_details(*engine.store_clients.play_store, id,
                                                          kIconCountry, kIconLanguage);
            if (!details) {
                log_event(LogLevel::info, kConsoleAppsLog, "console app icon lookup failed",
                          {{"error", store_google_error_to_api(std::move(details).error()).message},
                           {"app", id}});
            } else if (details->app.icon_url) {
                icons.emplace_back(id, *details->app.icon_url);
            }
        }
    }
    for (auto& record : records) {
        const auto found = std::find_if(icons.begin(), icons.end(),
                                        [&](const auto& icon) { return icon.first == record.id; });
        record.icon_url = found == icons.end() ? std::nullopt : std::optional(found->second);
    }
}

}  // namespace

std::vector<std::string> new_play_packages(const std::vector<std::string>& saved,
                                           const std::vector<std::string>& discovered) {
    std::vector<std::string> fresh;
    for (const auto& name : discovered) {
        const std::string trimmed(trim_unicode(name));
        if (trimmed.empty()) continue;
        if (std::find(fresh.begin(), fresh.end(), trimmed) != fresh.end()) continue;
        if (std::find(saved.begin(), saved.end(), trimmed) != saved.end()) continue;
        fresh.push_back(trimmed);
    }
    return fresh;
}

ApiResult<std::vector<std::string>> discover_play_packages(
    Engine& engine, const storage::ConsoleAccountRow& account) {
    const GoogleSecret secret =
        VQ_TRY(read_google_secret(*engine.console_clients.secrets, account.keychain_ref));
    auto discovered = [&]() -> ApiResult<std::vector<console_google::DiscoveredPlayApp>> {
        const auto client = VQ_TRY(build_discovery_client(engine, account));
        auto apps = console_google::list_play_apps(client);
        if (!apps) return unexpected(play_error_to_api(std::move(apps).error()));
        return std::move(*apps);
    }();
    if (!discovered) {
        log_event(LogLevel::info, kPackagesLog,
                  "Play app discovery unavailable; using the saved packages",
                  {{"account", std::to_string(account.id)}, {"error", discovered.error().message}});
        return secret.package_names;
    }
    std::vector<std::string> valid;
    for (const auto& app : *discovered) {
        if (console_google::is_valid_package_name(app.package_name)) valid.push_back(app.package_name);
    }
    const auto fresh = new_play_packages(secret.package_names, valid);
    if (!fresh.empty()) {
        log_event(LogLevel::info, kPackagesLog, "found Play apps the key can see",
                  {{"account", std::to_string(account.id)},
                   {"added", nlohmann::json(fresh).dump()}});
        VQ_TRY(add_play_packages(engine, account.keychain_ref, fresh));
    }
    std::vector<std::string> names;
    for (const auto& name : secret.package_names) push_package_if_new(names, name);
    for (const auto& name : fresh) push_package_if_new(names, name);
    return names;
}

ApiResult<ConsoleApps> collect_console_apps(Engine& engine, Store store) {
    const auto projects = VQ_TRY(
        with_db(engine, [](storage::Connection& conn) { return storage::list_projects(conn); }));
    TrackedIds tracked;
    for (const auto& project : projects) {
        if (project.store == store && project.store_app_id) tracked.push_back(*project.store_app_id);
    }
    const auto accounts = VQ_TRY(list_console_accounts(engine, store));

    ConsoleApps out;
    for (const auto& account : accounts) {
        auto records = store == Store::apple
                           ? VQ_TRY(list_asc_account_apps(engine, account, tracked))
                           : VQ_TRY(list_play_account_apps(engine, account, tracked, out.warnings));
        for (auto& record : records) {
            const bool repeated = std::any_of(out.apps.begin(), out.apps.end(),
                                              [&](const auto& kept) { return kept.id == record.id; });
            if (!repeated) out.apps.push_back(std::move(record));
        }
    }
    add_icons(engine, store, out.apps);
    return out;
}

nlohmann::ordered_json console_apps_json(const std::vector<ConsoleApp>& apps) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const auto& app : apps) {
        nlohmann::ordered_json item;
        item["accountId"] = app.account_id;
        item["store"] = store_wire_name(app.store);
        item["id"] = app.id;
        item["name"] = app.name;
        item["bundleId"] = app.bundle_id;
        item["iconUrl"] = app.icon_url ? nlohmann::ordered_json(*app.icon_url) : nullptr;
        item["released"] = app.released;
        item["tracked"] = app.tracked;
        out.push_back(std::move(item));
    }
    return out;
}

}  // namespace vorlaquin::engine
