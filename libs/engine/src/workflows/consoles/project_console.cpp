#include "vorlaquin/engine/consoles/project_console.hpp"

#include <algorithm>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/console-apple/apps.hpp"
#include "vorlaquin/console-google/edits.hpp"
#include "vorlaquin/console-google/error.hpp"
#include "vorlaquin/engine/consoles/accounts.hpp"
#include "vorlaquin/engine/consoles/console_clients.hpp"
#include "vorlaquin/engine/consoles/credentials.hpp"
#include "vorlaquin/engine/engine.hpp"

namespace vorlaquin::engine {

namespace {

constexpr std::string_view kConsoleTarget = "engine::workflows::console";
constexpr std::string_view kProbeTarget = "engine::workflows::play_packages";

// An access token and a read of the package's listings in a throwaway edit.
ApiStatus play_can_open(const console_google::PlayClient& client, const std::string& package) {
    auto edit = console_google::open_play_edit(client, package);
    if (!edit) return unexpected(play_error_to_api(std::move(edit).error()));
    auto listings = console_google::list_edit_listings(*edit);
    console_google::delete_play_edit(std::move(*edit));
    if (!listings) return unexpected(play_error_to_api(std::move(listings).error()));
    return {};
}

ApiStatus probe_play_package(Engine& engine, const storage::ProjectRow& project,
                             const std::string& package) {
    if (!console_google::is_valid_package_name(package)) return {};
    auto accounts = list_console_accounts(engine, Store::google);
    if (!accounts) {
        log_event(LogLevel::info, kProbeTarget, "could not list Play accounts to probe",
                  {{"error", accounts.error().message}});
        return {};
    }
    for (const auto& account : *accounts) {
        const std::string id = std::to_string(account.id);
        auto client = google_console_client(engine, account.keychain_ref);
        if (!client) {
            log_event(LogLevel::info, kProbeTarget, "Play account unreadable; skipped",
                      {{"account", id}, {"error", client.error().message}});
            continue;
        }
        if (auto opened = play_can_open(*client->client, package); !opened) {
            log_event(LogLevel::info, kProbeTarget, "Play account cannot open the app",
                      {{"account", id}, {"package", package}, {"error", opened.error().message}});
            continue;
        }
        if (auto saved = add_play_packages(engine, account.keychain_ref, {package}); !saved) {
            log_event(LogLevel::info, kProbeTarget, "could not save the probed package",
                      {{"account", id}, {"error", saved.error().message}});
            continue;
        }
        return link_project_console(engine, project.id, account.id);
    }
    return {};
}

}  // namespace

ApiStatus link_project_console(Engine& engine, std::int64_t project_id, std::int64_t account_id) {
    storage::ProjectPatch patch;
    patch.console_account_id = storage::Edit<std::int64_t>::set(account_id);
    const UtcTime now = engine.clock().now();
    VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
        return storage::update_project_row(conn, project_id, patch, now);
    }));
    return {};
}

ApiStatus link_fitting_console(Engine& engine, const storage::ProjectRow& project) {
    if (!project.store_app_id || project.console_account_id) return {};
    const std::string& app_id = *project.store_app_id;
    const auto accounts = VQ_TRY(list_console_accounts(engine, project.store));
    for (const auto& account : accounts) {
        if (project.store == Store::google) {
            auto secret = read_google_secret(*engine.secrets, account.keychain_ref);
            if (!secret) {
                log_event(LogLevel::info, kConsoleTarget, "Play account unreadable",
                          {{"error", secret.error().message},
                           {"account", std::to_string(account.id)}});
                continue;
            }
            const auto& names = secret->package_names;
            if (std::find(names.begin(), names.end(), app_id) != names.end()) {
                return link_project_console(engine, project.id, account.id);
            }
        } else {
            const auto client = VQ_TRY(apple_console_client(engine, account.keychain_ref));
            auto apps = console_apple::list_asc_apps(*client);
            if (!apps) {
                log_event(LogLevel::info, kConsoleTarget, "console list_apps failed",
                          {{"error", asc_error_to_api(std::move(apps).error()).message}});
                continue;
            }
            for (const auto& app : *apps) {
                if (app.id == app_id) return link_project_console(engine, project.id, account.id);
            }
        }
    }
    if (project.store == Store::apple) return {};
    return probe_play_package(engine, project, app_id);
}

}  // namespace vorlaquin::engine
