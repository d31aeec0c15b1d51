#include "vorlaquin/engine/consoles/accounts.hpp"

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/console-google/error.hpp"
#include "vorlaquin/console-google/reports.hpp"
#include "vorlaquin/console-google/token.hpp"
#include "vorlaquin/engine/consoles/credentials.hpp"
#include "vorlaquin/engine/consoles/workflow_calls.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/scheduler_helpers.hpp"
#include "vorlaquin/engine/wire/credentials.hpp"
#include "vorlaquin/storage/console_reports.hpp"
#include "vorlaquin/storage/store_analytics.hpp"

namespace vorlaquin::engine {

namespace {

using storage::Connection;
using storage::StorageResult;

constexpr std::string_view kConsoleLog = "engine::workflows::console";
constexpr std::string_view kPackagesLog = "engine::workflows::play_packages";
constexpr std::string_view kOkStatus = "ok";

}  // namespace

std::string test_status_text(const TestStatus& status) {
    switch (status.state) {
        case TestStatus::State::untested:
            return "untested";
        case TestStatus::State::ok:
            return std::string(kOkStatus);
        case TestStatus::State::error:
            return "error: " + status.message;
    }
    return "untested";
}

ApiResult<std::vector<storage::ConsoleAccountRow>> list_console_accounts(
    Engine& engine, std::optional<Store> store) {
    return with_db(engine, [store](Connection& conn) {
        return storage::list_console_account_rows(conn, store);
    });
}

ApiStatus delete_console_account(Engine& engine, std::string_view account_id) {
    const std::int64_t id = VQ_TRY(parse_id("account", account_id));
    const auto row =
        VQ_TRY(with_db(engine, [id](Connection& conn) -> StorageResult<storage::ConsoleAccountRow> {
            auto read = VQ_TRY(storage::read_console_account(conn, id));
            VQ_TRY(storage::delete_console_account(conn, id));
            return read;
        }));
    forget_console_client(engine.console_clients, row.keychain_ref);
    return engine.secrets->remove(row.keychain_ref);
}

std::optional<storage::ConsoleAccountRow> find_account_by_identity(
    const std::vector<storage::ConsoleAccountRow>& rows, std::string_view identity) {
    for (const auto& row : rows) {
        if (row.identity && *row.identity == identity) return row;
    }
    return std::nullopt;
}

void push_package_if_new(std::vector<std::string>& names, std::string_view name) {
    const std::string_view trimmed = trim_unicode(name);
    if (trimmed.empty()) return;
    for (const auto& known : names) {
        if (known == trimmed) return;
    }
    names.emplace_back(trimmed);
}

std::optional<std::string> merge_saved_play_packages(Engine& engine, std::string_view keychain_ref,
                                                     const ConsoleCredentials& credentials) {
    const auto* google = std::get_if<GoogleServiceAccount>(&credentials.value);
    if (google == nullptr) return std::nullopt;
    auto saved = read_google_secret(*engine.secrets, keychain_ref);
    if (!saved) {
        log_event(LogLevel::info, kPackagesLog,
                  "saved Play packages unreadable; using the given ones",
                  {{"error", saved.error().message}});
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (const auto& name : saved->package_names) push_package_if_new(names, name);
    for (const auto& name : google->package_names) push_package_if_new(names, name);
    return write_google_secret_json(google->service_account_json.expose(), names);
}

ApiResult<storage::ConsoleAccountRow> insert_connected_account(Engine& engine, Store store,
                                                               std::string_view label,
                                                               std::optional<std::string> identity,
                                                               std::string_view keychain_ref,
                                                               UtcTime now) {
    // One transaction: a row whose status write failed would outlive the secret its caller then
    // deletes.
    return with_db_transaction(
        engine, [&](Connection& conn) -> StorageResult<storage::ConsoleAccountRow> {
            const storage::NewAccount account{std::string(label), std::string(keychain_ref),
                                              std::move(identity)};
            auto row = VQ_TRY(storage::insert_console_account(conn, store, account, now));
            VQ_TRY(storage::set_console_account_status(conn, row.id, kOkStatus, now));
            return row;
        });
}

ApiStatus mark_console_account_ok(Engine& engine, std::int64_t account_id, UtcTime now) {
    return with_db(engine, [&](Connection& conn) {
        return storage::set_console_account_status(conn, account_id, kOkStatus, now);
    });
}

void relink_unlinked_projects(Engine& engine, Store store) {
    auto projects = with_db(engine, [](Connection& conn) { return storage::list_projects(conn); });
    if (!projects) {
        log_event(LogLevel::warn, kConsoleLog, "could not list projects to relink console accounts",
                  {{"error", projects.error().message}});
        return;
    }
    for (const auto& project : *projects) {
        if (project.store != store || project.kind != storage::ProjectKind::mine ||
            !project.store_app_id || project.console_account_id) {
            continue;
        }
        if (auto linked = sync_project_console(engine, project); !linked) {
            log_event(LogLevel::warn, kConsoleLog,
                      "could not link the app to the new console account",
                      {{"project", std::to_string(project.id)}, {"error", linked.error().message}});
        }
    }
}

ApiResult<std::string> check_package_name(std::string_view text) {
    const std::string name(trim_unicode(text));
    if (console_google::is_valid_package_name(name)) return name;
    return unexpected(api_error_invalid_input(
        "\"" + name +
        "\" isn't a package name. Use the id from the app's Play Store link, like "
        "com.example.app."));
}

std::string service_account_name(const storage::ConsoleAccountRow& account,
                                 std::string_view service_account_json) {
    if (auto key = console_google::parse_service_account_key(service_account_json)) {
        return key->client_email;
    }
    if (account.identity) return *account.identity;
    return account.label;
}

ApiStatus add_play_packages(Engine& engine, std::string_view keychain_ref,
                            const std::vector<std::string>& package_names) {
    GoogleSecret secret = VQ_TRY(read_google_secret(*engine.secrets, keychain_ref));
    std::vector<std::string> names;
    for (const auto& name : secret.package_names) push_package_if_new(names, name);
    for (const auto& name : package_names) push_package_if_new(names, name);
    return engine.secrets->set(keychain_ref,
                               write_google_secret_json(secret.service_account_json, names));
}

ApiResult<std::int64_t> connect_reports_bucket(Engine& engine, std::string_view project_id,
                                               std::string_view bucket) {
    const std::int64_t id = VQ_TRY(parse_id("project", project_id));
    const auto project =
        VQ_TRY(with_db(engine, [id](Connection& conn) { return storage::read_project(conn, id); }));
    if (project.store != Store::google) {
        return unexpected(api_error_invalid_input("Only Google Play apps use a reports bucket."));
    }
    if (!project.console_account_id) {
        return unexpected(find_play_account_for_package(
            engine, project, "Connect the Play Console service account that owns this app first."));
    }
    const auto name = console_google::parse_report_bucket(bucket);
    if (!name) {
        return unexpected(api_error_invalid_input(
            "That isn't a Play Console reports bucket (gs://pubsite_prod_rev_\u2026)."));
    }
    const UtcTime now = engine.clock().now();
    const std::string key = reports_bucket_key(*project.console_account_id);
    // One transaction: the project's figures from the old bucket never outlive the change.
    VQ_TRY(with_db_transaction(engine, [&](Connection& conn) -> storage::Status {
        VQ_TRY(write_setting_string(conn, key, *name, now));
        VQ_TRY(storage::clear_store_analytics(conn, id));
        return storage::delete_play_data(conn, id);
    }));
    return id;
}

ApiResult<PopularityCredentials> resolve_sign_in_credentials(
    Engine& engine, const PopularityCredentials& credentials) {
    const auto* planner = std::get_if<GoogleAdsPlannerCredentials>(&credentials.value);
    if (planner == nullptr || !planner->from_sign_in) return credentials;
    const auto finished = engine.google_sign_in.finished();
    if (!finished) return unexpected(api_error_invalid_input("Sign in with Google again."));
    GoogleAdsPlannerCredentials resolved = *planner;
    resolved.refresh_token = wire::SecretText(finished->refresh_token);
    resolved.oauth_client_id = finished->client_id;
    resolved.oauth_client_secret = wire::SecretText(finished->client_secret);
    resolved.from_sign_in = false;
    return PopularityCredentials{std::move(resolved)};
}

void clear_google_sign_in(Engine& engine) {
    engine.google_sign_in.clear();
}

ApiStatus save_popularity_account(Engine& engine, storage::PopularitySource source,
                                  std::string_view label, std::optional<std::string> identity,
                                  std::string_view keychain_ref, UtcTime now,
                                  const TestStatus& outcome) {
    const std::string status = test_status_text(outcome);
    // One transaction: on failure the row keeps pointing at the secret it had, so the caller may
    // delete the new one.
    return with_db_transaction(engine, [&](Connection& conn) -> storage::Status {
        VQ_TRY(storage::upsert_popularity_account(conn, source, label, keychain_ref,
                                                  std::move(identity), now));
        return storage::set_popularity_account_status(conn, source, status, now);
    });
}

std::optional<storage::PopularityAccountRow> superseded_account(
    const std::optional<storage::PopularityAccountRow>& previous, std::string_view keychain_ref) {
    if (previous && previous->keychain_ref != keychain_ref) return previous;
    return std::nullopt;
}

}  // namespace vorlaquin::engine
